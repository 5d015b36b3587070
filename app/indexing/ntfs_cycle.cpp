#include "app/indexing/ntfs_cycle.h"

#include "app/indexing/change_batch.h"
#include "app/indexing/journal_pos.h"
#include "app/indexing/log.h"

namespace ruze::app {
namespace {

using namespace std::chrono_literals;
using core::VolumeKind;

constexpr unsigned MAX_FAILURES = 3;
constexpr auto PAUSE_AFTER_FAILURE = 3s;
// A cycle that lasted longer has worked, and its failure starts the count anew.
constexpr auto HEALTHY_CYCLE = 600s;

// A volume of the index, and how far in the journal its entries are.
struct Tracked {
  core::VolumeId volume;
  fs::JournalPos position;
};

struct Scan {
  core::VolumeBuilder builder;
  fs::JournalPos position;
  platform::Instant start;
};

std::optional<Tracked> saved_position(const VolumeJob& job) {
  const auto index = job.state->index.read();
  const auto id = index->find_volume(job.root);
  const core::Volume* volume = id ? index->volume(*id) : nullptr;
  if (!volume || volume->kind != VolumeKind::Ntfs) return std::nullopt;
  const auto position = journal_pos_from_json(volume->state.value_or(""));
  if (!position) return std::nullopt;
  return Tracked{*id, *position};
}

Result<Scan> scan_table(const VolumeJob& job, const NtfsDrive& drive) {
  job.report_scanning(VolumeKind::Ntfs);
  const platform::Instant start = job.state->clock.now();
  core::VolumeBuilder builder(job.root, VolumeKind::Ntfs);
  const auto mft_progress = [&](uint64_t done, uint64_t total) {
    job.report_progress(done, fraction_done(done, total, 1.0));
  };
  const fs::JournalPos position = TRY(drive.scan(builder, mft_progress));
  return Scan{std::move(builder), position, start};
}

// Nothing when the worker was stopped.
Result<std::optional<Tracked>> commit_table(const VolumeJob& job, Scan scan) {
  const size_t records = scan.builder.size();
  auto index = job.change_index();
  if (!index) return std::nullopt;
  const core::VolumeId volume =
      TRY(commit_scan(**index, std::move(scan.builder), journal_pos_to_json(scan.position)));
  index.reset();
  INDEXER_LOG.info("{}: MFT scanned, {} records in {} ms", job.root, records,
                   milliseconds_since(scan.start, job.state->clock));
  job.report_committed();
  return Tracked{volume, scan.position};
}

// The position moves with a batch and at no other time. How far the follower had read when it was
// stopped is of no use: its last batch was dropped, and the next start must read that again.
Result<> follow(const VolumeJob& job, const NtfsDrive& drive, Tracked tracked) {
  job.report_current(VolumeKind::Ntfs, VolumeState::Watching);
  const auto sink = [&](const std::vector<fs::UsnChange>& batch, fs::JournalPos reached) {
    job.apply_changes([&](core::Index& index, const ContentConfig& config) {
      ContentChanges changes = apply_usn_batch(index, tracked.volume, batch, config);
      index.set_volume_state(tracked.volume, journal_pos_to_json(reached));
      return changes;
    });
  };
  return drive.follow(tracked.position, job.stop, sink);
}

}  // namespace

NtfsDrive ntfs_drive(char letter) {
  return {
      .scan =
          [=](core::VolumeBuilder& builder, const fs::mft::Progress& progress) {
            return fs::mft::scan_volume(letter, builder, progress);
          },
      .follow = [=](fs::JournalPos from, const StopFlag& stop,
                    const fs::usn::Sink& sink) -> Result<> {
        TRY(fs::usn::follow_journal(letter, from, stop, sink));
        return {};
      },
  };
}

Result<NtfsEnd> run_ntfs_cycles(const VolumeJob& job, const NtfsDrive& drive) {
  std::optional<Tracked> tracked = saved_position(job);
  if (tracked) INDEXER_LOG.info("{}: catching up from saved USN position", job.root);

  for (unsigned failures = 0; !job.stop.requested();) {
    const platform::Instant start = job.state->clock.now();
    Result<> cycle;
    if (!tracked) {
      if (Result<Scan> scan = scan_table(job, drive)) {
        tracked = TRY(commit_table(job, std::move(*scan)));
      } else {
        cycle = fail(scan.error());
      }
    }
    if (tracked) cycle = follow(job, drive, *tracked);
    if (cycle || job.stop.requested()) break;
    // A cycle whose handles were closed as the drive was let go did not fail.
    if (const LetGo let_go = wait_while_let_go(job, cycle.error()); let_go != LetGo::No) {
      if (let_go == LetGo::Stopped) break;
      if (let_go == LetGo::Stayed) {
        INDEXER_LOG.info("{}: the drive stays; catching up from the journal", job.root);
      }
      tracked = saved_position(job);
      continue;
    }
    tracked.reset();

    if (job.state->clock.now() - start > HEALTHY_CYCLE) failures = 0;
    INDEXER_LOG.warn("{}: NTFS index cycle failed ({}/{}): {}", job.root, ++failures, MAX_FAILURES,
                     cycle.error());
    if (failures == MAX_FAILURES) return NtfsEnd::GaveUp;
    job.sleep(PAUSE_AFTER_FAILURE);
  }
  return NtfsEnd::Stopped;
}

}  // namespace ruze::app
