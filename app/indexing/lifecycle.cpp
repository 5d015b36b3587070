#include "app/indexing/lifecycle.h"

#include "app/indexing/content_handoff.h"
#include "app/indexing/drive_poller.h"
#include "app/indexing/index_file.h"
#include "app/indexing/log.h"
#include "app/indexing/reconcile.h"
#include "app/indexing/ticker.h"
#include "app/indexing/volume_notices.h"
#include "ruze-base/panic.h"
#include "ruze-platform/thread.h"

namespace ruze::app {
namespace {

// Shows what index.bin held, and returns the generation that the page now knows.
uint64_t announce_loaded_index(AppState& state) {
  const std::vector<core::VolumeInfo> volumes = state.index.read()->volumes();
  for (const core::VolumeInfo& volume : volumes) {
    state.update_volume_status(volume.root, [&](VolumeStatus& status) {
      status.kind = volume.kind;
      status.state = VolumeState::Ready;
    });
  }
  state.refresh_volume_status();
  const uint64_t generation = state.index.read()->generation();
  state.loaded = true;
  state.emit_index_changed(generation);
  state.emit_status(Emit::Forced);
  return generation;
}

void start_drive_poller(AppState& state, DrivePoller poller) {
  const Result<> started = platform::spawn_detached(
      "krv-drives", [shared = state.shared_from_this(), poller = std::move(poller)]() mutable {
        poller.run(*shared);
      });
  if (!started) INDEXER_LOG.error("cannot start drive poller: {}", started.error());
}

void startup_main(AppState& state) {
  uint64_t announced = 0;
  DrivePoller poller;
  const Result<> started = catch_panic("start-up", [&] {
    load_saved_index(state);
    announced = announce_loaded_index(state);
    start_content_indexer(state);
    // Listed before the workers start, so that no drive can arrive unseen between the two.
    poller.drives_changed();
    reconcile_volumes(state);
  });
  if (!started) INDEXER_LOG.error("startup thread panicked");
  start_drive_poller(state, std::move(poller));
  Ticker(state, announced).run();
}

void stop_volume_workers(AppState& state) {
  const auto workers = state.volume_workers.lock();
  for (const auto& [root, worker] : *workers) worker.stop.request();
  workers->clear();
}

}  // namespace

Result<> start_indexing(AppState& state) {
  listen_to_volume_notices(state);
  return platform::spawn_detached("krv-startup",
                                  [shared = state.shared_from_this()] { startup_main(*shared); });
}

void shutdown(AppState& state) {
  if (state.shutdown_begun.exchange(true)) return;
  state.shutting_down.request();
  INDEXER_LOG.info("shutting down");
  stop_volume_workers(state);
  state.results.cancel_search();
  auto hotkey = std::move(*state.hotkey_thread.lock());
  hotkey.reset();
  const Result<bool> saved = save_index_now(state);
  if (!saved) INDEXER_LOG.error("saving index on exit failed: {}", saved.error());
  stop_content_indexer(state);
}

}  // namespace ruze::app
