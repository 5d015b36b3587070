#include "app/indexing/volume_notices.h"

#include "app/indexing/log.h"
#include "app/indexing/reconcile.h"
#include "ruze-base/ascii.h"
#include "ruze-platform/path.h"
#include "ruze-platform/thread.h"
#include "ruze-platform/volume_notice.h"

namespace ruze::app {
namespace {

using platform::VolumeNotice;

// Sets the state of every root on the drive that is in `from`, or in any state when that is none.
void set_drive_state(AppState& state, char letter, std::optional<VolumeState> from,
                     VolumeState to) {
  {
    const auto volumes = state.volume_status.lock();
    for (auto& [key, status] : *volumes) {
      const bool on_drive =
          platform::has_drive_letter(status.root) && ascii::to_upper(status.root[0]) == letter;
      if (!on_drive || (from && status.state != *from)) continue;
      status.state = to;
      status.error.reset();
    }
  }
  state.emit_status(Emit::Forced);
}

// On a thread of its own: listing the drives may wait long on a network letter, and the notice
// thread must answer the next drive's query meanwhile.
void reconcile_elsewhere(const std::shared_ptr<AppState>& state) {
  const Result<> started =
      platform::spawn_detached("krv-reconcile", [state] { reconcile_volumes(*state); });
  if (!started) INDEXER_LOG.warn("cannot reconcile volumes: {}", started.error());
}

void on_notice(const std::shared_ptr<AppState>& state, char letter, VolumeNotice notice) {
  switch (notice) {
    case VolumeNotice::RemovalAsked:
      INDEXER_LOG.info("{}: Windows asks to remove the drive; its roots are paused", letter);
      return set_drive_state(*state, letter, std::nullopt, VolumeState::Paused);
    case VolumeNotice::Locked:
      INDEXER_LOG.info("{}: the drive is locked or dismounted; its roots are paused", letter);
      return set_drive_state(*state, letter, std::nullopt, VolumeState::Paused);
    case VolumeNotice::RemovalFailed:
      INDEXER_LOG.info("{}: the drive stays; catching up", letter);
      return set_drive_state(*state, letter, VolumeState::Paused, VolumeState::Scanning);
    case VolumeNotice::Unlocked:
      INDEXER_LOG.info("{}: the drive can be read again; catching up", letter);
      return set_drive_state(*state, letter, VolumeState::Paused, VolumeState::Scanning);
    case VolumeNotice::Removed:
      INDEXER_LOG.info("{}: the drive was removed; reconciling volumes", letter);
      return reconcile_elsewhere(state);
  }
}

}  // namespace

void listen_to_volume_notices(AppState& state) {
  platform::set_volume_notice_listener(
      [weak = state.weak_from_this()](char letter, VolumeNotice notice) {
        if (const std::shared_ptr<AppState> shared = weak.lock()) on_notice(shared, letter, notice);
      });
}

}  // namespace ruze::app
