#include "app/indexing/volume_job.h"

#include <algorithm>

#include "ruze-platform/os_error.h"
#include "ruze-platform/volume_notice.h"

namespace ruze::app {
namespace {

// A drive that went has its worker stopped by the reconciliation that follows. Should it be back
// by then, its worker reads it again.
constexpr std::chrono::seconds PAUSE_AFTER_REMOVAL(3);

void report(const VolumeJob& job, Emit mode, const std::function<void(VolumeStatus&)>& update) {
  job.state->update_volume_status(job.root, update, job.stop);
  if (!job.stop.requested()) job.state->emit_status(mode);
}

}  // namespace

bool VolumeJob::sleep(platform::Duration duration) const {
  return state->clock.sleep_unless_stopped(duration, stop, SLEEP_STEP);
}

LetGo wait_while_let_go(const VolumeJob& job, const Error& error) {
  const char letter = job.root.front();
  const bool was_let_go = error.os_code() == platform::os_code::DeviceRemoved;
  if (!was_let_go && !platform::volume_released(letter)) return LetGo::No;
  while (platform::volume_released(letter)) {
    if (!job.sleep(SLEEP_STEP)) return LetGo::Stopped;
  }
  if (!platform::volume_went(letter)) return LetGo::Stayed;
  return job.sleep(PAUSE_AFTER_REMOVAL) ? LetGo::Went : LetGo::Stopped;
}

std::optional<IndexChange> VolumeJob::change_index() const {
  IndexChange index(*state);
  if (stop.requested()) return std::nullopt;
  return index;
}

void VolumeJob::apply_changes(
    const std::function<ContentChanges(core::Index&, const ContentConfig&)>& apply) const {
  auto index = change_index();
  if (!index) return;
  // Read under the index lock: the sync for a newer filter is then sure to see this batch.
  const std::shared_ptr<const ContentConfig> config = *state->content_config.lock();
  ContentChanges changes = apply(**index, *config);
  index.reset();
  queue_content_changes(*state, std::move(changes));
}

void VolumeJob::report_scanning(core::VolumeKind kind) const {
  report(*this, Emit::Forced, [&](VolumeStatus& status) {
    status = {.root = status.root, .kind = kind, .entries = status.entries};
  });
}

void VolumeJob::report_progress(uint64_t scanned, double progress) const {
  report(*this, Emit::Throttled, [&](VolumeStatus& status) {
    status.scanned = scanned;
    status.progress = progress;
  });
}

void VolumeJob::report_committed() const {
  state->refresh_volume_status();
  if (!(*state->content_config.lock())->roots.empty()) state->content_sync_requested = true;
  state->emit_status(Emit::Forced);
}

void VolumeJob::report_current(core::VolumeKind kind, VolumeState ready_or_watching,
                               std::optional<std::string> error) const {
  report(*this, Emit::Forced, [&](VolumeStatus& status) {
    status.kind = kind;
    status.state = ready_or_watching;
    status.progress = 1;
    status.error = std::move(error);
  });
}

void VolumeJob::report_error(std::string message) const {
  report(*this, Emit::Forced, [&](VolumeStatus& status) {
    status.state = VolumeState::Error;
    status.error = std::move(message);
  });
}

double fraction_done(uint64_t done, uint64_t total, double highest) {
  return total == 0 ? 0 : std::min(static_cast<double>(done) / static_cast<double>(total), highest);
}

Result<core::VolumeId> commit_scan(core::Index& index, core::VolumeBuilder builder,
                                   std::string state_text) {
  const core::VolumeId volume = index.commit_volume(std::move(builder));
  if (volume == core::NO_VOLUME) return fail("the index has no room for this volume");
  index.set_volume_state(volume, std::move(state_text));
  return volume;
}

}  // namespace ruze::app
