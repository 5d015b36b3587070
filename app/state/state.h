// The one record that the commands and the background threads share. Each of them holds it by a
// shared pointer, so it outlives them all. Any thread; every field has its own guard.
//
// Where two locks are held together, they are taken in this order:
//   reconcile_lock or content_control_lock, settings_file_, settings
//   volume_workers, saved_generation, index, last_status_emit_, any other
// `settings` and `index` are never held together, and neither with a lock of `results`.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/settings/settings.h"
#include "app/settings/settings_file.h"
#include "app/state/content_config.h"
#include "app/state/extension_cache.h"
#include "app/state/result_store.h"
#include "app/state/status.h"
#include "ruze-base/guarded.h"
#include "ruze-base/stop_flag.h"
#include "ruze-content/index/indexer.h"
#include "ruze-core/index/index.h"
#include "ruze-desktop/desktop.h"
#include "ruze-platform/clock.h"

namespace ruze::app {

// How often the threads that wait for long look at their stop flags.
inline constexpr std::chrono::milliseconds SLEEP_STEP(250);

// A started volume worker. Its threads are never joined: they end when they see `stop`.
struct VolumeWorker {
  std::string key;  // says how the root is indexed; when that changes, the worker is replaced
  StopFlag stop;
};

// The running content indexer.
struct ContentRuntime {
  std::shared_ptr<content::index::ContentIndex> database;
  std::unique_ptr<content::indexer::ContentIndexer> indexer;
  uint64_t max_file_mb;  // the limit it was started with
};

// A change of state is always reported; progress at most four times a second.
enum class Emit { Forced, Throttled };

struct AppState : std::enable_shared_from_this<AppState> {
  // Loads the settings; the index starts empty. Make it with std::make_shared.
  AppState(std::string data_folder, std::string settings_folder, bool is_elevated,
           const platform::Clock& time = platform::real_clock());

  const std::string data_dir;
  const bool elevated;
  const platform::Clock& clock;

  RwGuarded<core::Index> index;  // written through `IndexChange`
  RwGuarded<Settings> settings;
  ResultStore results;
  ExtensionCache ext_cache;

  // These two by the lower-cased root.
  Guarded<std::map<std::string, VolumeStatus>> volume_status;
  Guarded<std::map<std::string, VolumeWorker>> volume_workers;
  std::mutex reconcile_lock;  // held while the workers are brought in line with the settings
  std::atomic<uint64_t> total_entries = 0;

  std::atomic<bool> loaded = false;  // index.bin has been dealt with; nothing is saved before
  // The index generation that needs no saving. Its lock is held for the whole of a save.
  Guarded<uint64_t> saved_generation;

  Guarded<std::shared_ptr<ContentRuntime>> content_indexer;  // null while content search is off
  Guarded<std::shared_ptr<const ContentConfig>> content_config{std::make_shared<ContentConfig>()};
  std::mutex content_control_lock;  // held while the content indexer is started or stopped
  std::atomic<bool> content_sync_requested = false;

  Guarded<std::unique_ptr<desktop::HotkeyThread>> hotkey_thread;
  Guarded<std::optional<std::string>> hotkey_error;

  std::atomic<bool> shutdown_begun = false;  // picks the one caller that shuts down
  const StopFlag shutting_down;              // for all others to look at, and to sleep on

  // The window, or what stands in for it. Null, and events are dropped, until it is set.
  std::shared_ptr<desktop::Desktop> app_handle() const { return *app_handle_.lock(); }
  // Only the first call counts.
  void set_app_handle(std::shared_ptr<desktop::Desktop> desktop);

  // Writes the settings as they are now. Of overlapping calls the last one writes the newest.
  Result<> write_settings();
  // The same, with a failure only logged.
  void save_settings();
  // Puts the query of the newest result set at the front of the history.
  void record_history();

  IndexStatus status_snapshot() const;
  // Lets `update` change the root's status, which is created when it is missing. A worker that was
  // stopped changes nothing, and so never brings back the status of a volume that was removed.
  void update_volume_status(std::string_view root, const std::function<void(VolumeStatus&)>& update,
                            const StopFlag& worker_stop = {});
  // Copies the entry counts from the index.
  void refresh_volume_status();

  // Events for the page. `payload` is JSON text.
  void emit(std::string_view event, std::string_view payload) const;
  void emit_status(Emit mode);
  void emit_index_changed(uint64_t generation) const;
  void emit_update_progress(uint8_t percent) const;

 private:
  Guarded<std::shared_ptr<desktop::Desktop>> app_handle_;
  Guarded<SettingsFile> settings_file_;
  Guarded<std::optional<platform::Instant>> last_status_emit_;
};

}  // namespace ruze::app
