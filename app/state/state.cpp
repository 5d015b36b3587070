#include "app/state/state.h"

#include "ruze-base/log.h"
#include "ruze-base/unicode.h"

namespace ruze::app {
namespace {

constexpr log::Target LOG{"krv_duvoro::state"};

constexpr std::chrono::milliseconds STATUS_THROTTLE(250);

// Whether that changed the history.
bool move_to_front(std::vector<std::string>& history, std::string_view query) {
  if (query.empty() || (!history.empty() && history.front() == query)) return false;
  std::erase(history, query);
  history.emplace(history.begin(), query);
  if (history.size() > settings::MAX_HISTORY) history.resize(settings::MAX_HISTORY);
  return true;
}

std::string object_of(std::string_view key, uint64_t number) {
  return json::Writer().begin_object().member(key, number).end_object().take();
}

}  // namespace

AppState::AppState(std::string data_folder, std::string settings_folder, bool is_elevated,
                   const platform::Clock& time)
    : data_dir(std::move(data_folder)),
      elevated(is_elevated),
      clock(time),
      settings_file_(SettingsFile(std::move(settings_folder))) {
  Settings stored = settings_file_.lock()->load();
  *settings.write() = std::move(stored);
}

void AppState::set_app_handle(std::shared_ptr<desktop::Desktop> desktop) {
  const auto handle = app_handle_.lock();
  if (!*handle) *handle = std::move(desktop);
}

Result<> AppState::write_settings() {
  // Copied under the file's lock, or an older copy could be written after a newer one.
  const auto file = settings_file_.lock();
  const Settings current = *settings.read();
  return file->save(current);
}

void AppState::save_settings() {
  const Result<> written = write_settings();
  if (!written) LOG.error("saving settings failed: {}", written.error());
}

void AppState::record_history() {
  const auto newest = results.newest();
  if (!newest) return;
  const bool changed = move_to_front(settings.write()->history, trim(newest->query));
  if (changed) save_settings();
}

IndexStatus AppState::status_snapshot() const {
  IndexStatus status{.elevated = elevated};
  const std::shared_ptr<ContentRuntime> runtime = *content_indexer.lock();
  if (runtime) status.content = runtime->indexer->status();
  status.hotkey_error = *hotkey_error.lock();
  const auto volumes = volume_status.lock();
  for (const auto& [key, volume] : *volumes) status.volumes.push_back(volume);
  status.total_entries = total_entries;
  return status;
}

void AppState::update_volume_status(std::string_view root,
                                    const std::function<void(VolumeStatus&)>& update,
                                    const StopFlag& worker_stop) {
  const auto volumes = volume_status.lock();
  if (worker_stop.requested()) return;
  update(volumes->try_emplace(to_lower(root), VolumeStatus{std::string(root)}).first->second);
}

void AppState::refresh_volume_status() {
  // The index stays locked, so that a slow caller cannot put back counts that are out of date.
  const auto current = index.read();
  const auto volumes = volume_status.lock();
  total_entries = current->live_entries();
  for (const core::VolumeInfo& volume : current->volumes()) {
    const auto found = volumes->find(to_lower(volume.root));
    if (found != volumes->end()) found->second.entries = volume.entry_count;
  }
}

void AppState::emit(std::string_view event, std::string_view payload) const {
  if (const auto desktop = app_handle()) desktop->emit(event, payload);
}

void AppState::emit_status(Emit mode) {
  // Sent under the lock: the page keeps the last status it gets, which must be the newest.
  const auto last = last_status_emit_.lock();
  const platform::Instant now = clock.now();
  if (mode == Emit::Throttled && *last && now - **last < STATUS_THROTTLE) return;
  *last = now;
  emit("index-status", json::to_text(status_snapshot()));
}

void AppState::emit_index_changed(uint64_t generation) const {
  emit("index-changed", object_of("generation", generation));
}

void AppState::emit_update_progress(uint8_t percent) const {
  emit("update-progress", object_of("percent", percent));
}

}  // namespace ruze::app
