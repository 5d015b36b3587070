#include "app/indexing/drive_poller.h"

#include <algorithm>

#include "app/indexing/log.h"
#include "app/indexing/reconcile.h"
#include "app/indexing/worker_plan.h"
#include "ruze-base/ascii.h"
#include "ruze-base/panic.h"
#include "ruze-platform/volume_notice.h"

namespace ruze::app {
namespace {
constexpr std::chrono::seconds POLL_PERIOD(10);
}

bool DrivePoller::drives_changed() {
  std::vector<DriveSignature> present;
  for (const fs::DriveInfo& drive : list_local_drives()) {
    present.push_back({.letter = drive.letter,
                       .removable = drive.kind == fs::DriveKind::Removable,
                       .file_system = ascii::to_upper(drive.fs)});
  }
  for (const DriveSignature& drive : drives_) {
    if (std::ranges::count(present, drive.letter, &DriveSignature::letter) == 0) {
      platform::volume_no_longer_listed(drive.letter);
    }
  }
  return std::exchange(drives_, present) != present;
}

void DrivePoller::run(AppState& state) {
  while (state.clock.sleep_unless_stopped(POLL_PERIOD, state.shutting_down, SLEEP_STEP)) {
    const Result<> polled = catch_panic("drive poller", [&] {
      if (!drives_changed()) return;
      INDEXER_LOG.info("drive list changed; reconciling volumes");
      reconcile_volumes(state);
    });
    if (!polled) INDEXER_LOG.error("drive poller iteration panicked");
  }
}

}  // namespace ruze::app
