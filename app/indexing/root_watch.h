// The directory watcher of a walked drive, as its worker sees it. The watcher's thread and the
// worker's share it.
//
// A walk sees each folder at another moment, so its commit may lack changes that were made while it
// ran. The watcher therefore starts first, the walk has each folder watched just before it lists
// it, and what the watcher reports during a walk is applied (again) right after the commit.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/indexing/volume_job.h"
#include "ruze-base/channel.h"
#include "ruze-fs/watch/change.h"
#include "ruze-fs/watch/folder_cover.h"
#include "ruze-platform/change_watch.h"

namespace ruze::app {

class RootWatch : public std::enable_shared_from_this<RootWatch> {
 public:
  explicit RootWatch(VolumeJob job, platform::WatchOpener open = platform::open_change_watch)
      : job_(std::move(job)), open_(std::move(open)) {}

  // Starts the watcher's thread, which ends when the worker is stopped, and waits until it watches.
  Result<> start();
  // The watcher's way in.
  void receive(const std::vector<fs::FsChange>& batch);

  void begin_walk();
  // From the walk's threads, just before it lists `folder`.
  void cover(const platform::Folder& folder) const { folders_.cover(folder); }
  // With the index still locked from the commit.
  void replay_after_commit(core::Index& index);
  void end_walk();

  // Whether events were lost since the last walk began.
  bool needs_walk() const { return needs_walk_; }
  // Sets the volume's status to "watching", or to the reason why it is not, after a walk and from
  // then on whenever that changes.
  void report_status();

 private:
  struct Followed {
    std::optional<std::string> refusal;  // why the system sends no notifications
    bool walked = false;                 // the status tells of the watch, not of a walk
  };

  void dir_watcher_main();
  void refused(const std::optional<std::string>& refusal);
  void report(const Followed& followed) const;

  const VolumeJob job_;
  const platform::WatchOpener open_;
  Channel<bool> watching_;  // carries nothing: it is closed once the watcher watches
  std::atomic<bool> needs_walk_ = false;
  std::atomic<bool> panicked_ = false;
  fs::watch::FolderCover folders_;
  Guarded<std::optional<std::vector<fs::FsChange>>> seen_during_walk_;  // none between walks
  Guarded<Followed> followed_;  // held while its status is reported, so that the last one stands
};

}  // namespace ruze::app
