#include "app/indexing/volume_worker.h"

#include "app/indexing/log.h"
#include "app/indexing/ntfs_cycle.h"
#include "app/indexing/walk_mode.h"
#include "ruze-base/panic.h"
#include "ruze-platform/thread.h"

namespace ruze::app {
namespace {

Result<> index_volume(const VolumeJob& job, const VolumeSource& source) {
  if (const auto* share = std::get_if<ShareSource>(&source)) {
    walk_share(job, share->interval);
    return {};
  }
  const auto& drive = std::get<DriveSource>(source);
  if (drive.is_ntfs && job.state->elevated) {
    if (TRY(run_ntfs_cycles(job, ntfs_drive(drive.letter))) == NtfsEnd::Stopped) return {};
    INDEXER_LOG.warn("{}: falling back to directory walk", job.root);
  }
  return drive.removable ? walk_once(job) : walk_and_watch(job, std::make_shared<RootWatch>(job));
}

void volume_worker_main(const VolumeJob& job, const VolumeSource& source) {
  const Result<> outcome = catch_panic("volume worker", [&] {
                             return index_volume(job, source);
                           }).value_or(fail("internal error (worker panicked)"));
  if (outcome || job.stop.requested()) return;
  INDEXER_LOG.error("volume {}: {}", job.root, outcome.error());
  job.report_error(outcome.error().full());
}

}  // namespace

void start_volume_worker(AppState& state, const WorkerPlan& plan, const StopFlag& stop) {
  const VolumeJob job{state.shared_from_this(), plan.root, stop};
  const Result<> started = platform::spawn_detached(
      "krv-vol " + plan.root, [job, source = plan.source] { volume_worker_main(job, source); });
  if (started) return;
  INDEXER_LOG.error("cannot start worker for {}: {}", plan.root, started.error());
  job.report_error(fmt::format("cannot start worker thread: {}", started.error()));
}

}  // namespace ruze::app
