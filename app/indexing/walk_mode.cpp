#include "app/indexing/walk_mode.h"

#include "app/indexing/log.h"
#include "app/indexing/worker_plan.h"
#include "ruze-base/unicode.h"
#include "ruze-fs/walk.h"

namespace ruze::app {
namespace {

using core::VolumeKind;

// The total is only an estimate, so nothing but the end of the walk says that it is complete.
constexpr double HIGHEST_WALK_PROGRESS = 0.99;
// Lets a burst of lost events lead to one walk.
constexpr std::chrono::seconds PAUSE_AFTER_LOST_EVENTS(2);

uint64_t entries_at_last_count(const VolumeJob& job) {
  const auto volumes = job.state->volume_status.lock();
  const auto found = volumes->find(to_lower(job.root));
  return found == volumes->end() ? 0 : found->second.entries;
}

// Commits nothing once the worker is stopped.
Result<> walk_root(const VolumeJob& job, VolumeKind kind, RootWatch* watch = nullptr) {
  const uint64_t estimate = entries_at_last_count(job);
  job.report_scanning(kind);
  const auto exclusions = exclusions_under_root(job.state->settings.read()->exclude, job.root);

  const platform::Instant start = job.state->clock.now();
  core::VolumeBuilder builder(job.root, kind);
  const auto walk_progress = [&](uint64_t done) {
    job.report_progress(done, fraction_done(done, estimate, HIGHEST_WALK_PROGRESS));
  };
  const auto before_listing = [watch](std::string_view /*path*/, const platform::Folder& folder) {
    watch->cover(folder);
  };
  TRY(fs::walk::walk_volume(job.root, builder, exclusions, job.stop, walk_progress,
                            watch ? fs::walk::BeforeListing(before_listing) : nullptr));

  const size_t entries = builder.size();
  INDEXER_LOG.info("{}: listed {} entries in {} ms", job.root, entries,
                   milliseconds_since(start, job.state->clock));
  auto index = job.change_index();
  if (!index) return {};
  // The empty state takes the place of a journal position, which no longer fits the entries.
  TRY(commit_scan(**index, std::move(builder), ""));
  if (watch) watch->replay_after_commit(**index);
  index.reset();
  INDEXER_LOG.info("{}: walked {} entries in {} ms", job.root, entries,
                   milliseconds_since(start, job.state->clock));
  job.report_committed();
  return {};
}

// A walk that met its drive let go, for a removal, a lock or a dismount, stops as for a drive that
// is gone; it is done again once the drive stays. `walked` becomes success when the worker was
// stopped meanwhile.
bool walks_again(const VolumeJob& job, Result<>& walked) {
  if (walked) return false;
  const LetGo let_go = wait_while_let_go(job, walked.error());
  if (let_go == LetGo::No) return false;
  if (let_go == LetGo::Stopped) {
    walked = {};
    return false;
  }
  INDEXER_LOG.info("{}: the drive was let go during the walk; walking again", job.root);
  return true;
}

// False when the worker was stopped first.
bool wait_for_lost_events(const VolumeJob& job, const RootWatch& watch) {
  while (!watch.needs_walk() && !job.stop.requested()) job.state->clock.sleep_for(SLEEP_STEP);
  return job.sleep(PAUSE_AFTER_LOST_EVENTS);
}

}  // namespace

Result<> walk_and_watch(const VolumeJob& job, const std::shared_ptr<RootWatch>& watch) {
  // Setting up the watch can take a while, which counts as part of the scan.
  job.report_scanning(VolumeKind::Walk);
  TRY(watch->start());
  while (true) {
    Result<> walked;
    do {
      watch->begin_walk();
      walked = walk_root(job, VolumeKind::Walk, watch.get());
      watch->end_walk();
    } while (walks_again(job, walked));
    if (!walked) return walked;
    watch->report_status();
    if (!wait_for_lost_events(job, *watch)) return {};
    INDEXER_LOG.info("{}: watcher lost events, walking again", job.root);
  }
}

Result<> walk_once(const VolumeJob& job) {
  Result<> walked;
  do {
    walked = walk_root(job, VolumeKind::Walk);
  } while (walks_again(job, walked));
  if (!walked) return walked;
  job.report_current(VolumeKind::Walk, VolumeState::Ready);
  return {};
}

void walk_share(const VolumeJob& job, std::chrono::minutes interval) {
  do {
    const Result<> walked = walk_root(job, VolumeKind::Smb);
    if (walked) {
      job.report_current(VolumeKind::Smb, VolumeState::Ready);
    } else if (!job.stop.requested()) {
      INDEXER_LOG.warn("{}: walk failed: {}", job.root, walked.error());
      job.report_error(walked.error().full());
    }
  } while (job.sleep(interval));
}

}  // namespace ruze::app
