#include "app/indexing/root_watch.h"

#include <algorithm>
#include <span>
#include <utility>

#include "app/indexing/change_batch.h"
#include "app/indexing/log.h"
#include "ruze-base/panic.h"
#include "ruze-fs/watch/watch.h"
#include "ruze-platform/thread.h"
#include "ruze-platform/volume_notice.h"

namespace ruze::app {
namespace {

constexpr std::string_view WATCHER_STOPPED = "directory watcher stopped (internal error)";
constexpr std::string_view NOT_WATCHED = "not watched: ";

// Until the first commit the index may hold the root as the master file table gave it. Entries made
// by path would spoil that volume's keys, and a later start may go on from its journal position.
bool holds_walked_volume(const core::Index& index, std::string_view root) {
  const auto id = index.find_volume(root);
  return id && index.volume(*id)->kind == core::VolumeKind::Walk;
}

}  // namespace

Result<> RootWatch::start() {
  TRY(platform::spawn_detached("krv-watch " + job_.root,
                               [self = shared_from_this()] { self->dir_watcher_main(); }));
  watching_.receive();
  return {};
}

void RootWatch::dir_watcher_main() {
  const Result<> watched = catch_panic("directory watcher", [&] {
    fs::watch::watch_root(
        {job_.root}, job_.stop, [&](const std::vector<fs::FsChange>& batch) { receive(batch); },
        [&] { watching_.close(); }, folders_,
        [&](const std::optional<std::string>& refusal) { refused(refusal); }, open_);
  });
  if (watched) return;
  INDEXER_LOG.error("{}: directory watcher panicked", job_.root);
  panicked_ = true;
  job_.report_error(std::string(WATCHER_STOPPED));
}

void RootWatch::receive(const std::vector<fs::FsChange>& batch) {
  if (std::ranges::count(batch, fs::FsChange::Kind::Overflow, &fs::FsChange::kind) > 0) {
    needs_walk_ = true;
  }
  fs::FolderListings listings;
  bool recorded = false;
  for (size_t applied = 0; applied < batch.size(); listings.read_noted()) {
    bool entered = false;
    job_.apply_changes([&](core::Index& index, const ContentConfig& config) {
      entered = true;
      // Kept under the index lock: a batch is either before the commit and replayed, or after it.
      if (const auto seen = seen_during_walk_.lock(); *seen && !std::exchange(recorded, true)) {
        (*seen)->insert((*seen)->end(), batch.begin(), batch.end());
      }
      if (!holds_walked_volume(index, job_.root)) {
        applied = batch.size();
        return ContentChanges{};
      }
      AppliedBatch done =
          apply_change_batch(index, std::span(batch).subspan(applied), config, listings);
      applied += done.count;
      return std::move(done.content);
    });
    if (!entered) return;  // the worker was stopped
  }
}

void RootWatch::refused(const std::optional<std::string>& refusal) {
  const auto followed = followed_.lock();
  followed->refusal = refusal;
  if (followed->walked) report(*followed);
}

void RootWatch::begin_walk() {
  followed_.lock()->walked = false;
  needs_walk_ = false;
  seen_during_walk_.lock()->emplace();
}

// The content index needs no word of these: a full sync follows every commit.
void RootWatch::replay_after_commit(core::Index& index) {
  const auto seen = seen_during_walk_.lock();
  for (const fs::FsChange& change : seen->value()) fs::apply(index, change);
}

void RootWatch::end_walk() { seen_during_walk_.lock()->reset(); }

void RootWatch::report_status() {
  const auto followed = followed_.lock();
  followed->walked = true;
  report(*followed);
}

void RootWatch::report(const Followed& followed) const {
  // Refused while Windows removes the drive: its status says so until the watch is taken again.
  if (followed.refusal && platform::volume_released(job_.root.front())) return;
  if (followed.refusal) {
    // Walked, as a drive that is not watched is, and kept current by nothing.
    job_.report_current(core::VolumeKind::Walk, VolumeState::Ready,
                        std::string(NOT_WATCHED) + *followed.refusal);
  } else {
    job_.report_current(core::VolumeKind::Walk, VolumeState::Watching);
  }
  // Looked at afterwards, so that the error stands whichever thread reports last.
  if (panicked_) job_.report_error(std::string(WATCHER_STOPPED));
}

}  // namespace ruze::app
