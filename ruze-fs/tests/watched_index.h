// An index that a real watcher keeps current, set up as the program does it: watch, then walk.
#pragma once

#include <gmock/gmock.h>

#include <atomic>
#include <future>

#include "ruze-fs/tests/listing.h"
#include "ruze-fs/watch/watch.h"
#include "ruze-platform/thread.h"

namespace ruze::fs::test {

class WatchedIndex {
 public:
  // `meanwhile` is called before each folder is listed, once it is watched.
  explicit WatchedIndex(std::string root, const walk::BeforeListing& meanwhile = {})
      : root_(std::move(root)) {
    const auto index = index_.lock();
    watching_.get_future().wait();
    *index = walked(root_, {}, [&](std::string_view path, const platform::Folder& folder) {
      folders_.cover(folder);
      if (meanwhile) meanwhile(path, folder);
    });
  }
  ~WatchedIndex() { stop_.request(); }

  // The disk must be at rest. Every change is reported on its own: nothing is walked again.
  void expect_to_catch_up() {
    const Lines on_disk = listing(walked(root_), Show::AllButFolderTimes);
    const auto indexed = [&] { return listing(*index_.lock(), Show::AllButFolderTimes); };
    if (!eventually([&] { return indexed() == on_disk; })) {
      EXPECT_THAT(indexed(), testing::ContainerEq(on_disk));
    }
  }

  int batches() const { return batches_; }

 private:
  void watch() {
    const auto sink = [&](const std::vector<FsChange>& batch) {
      const auto index = index_.lock();
      for (const FsChange& change : batch) apply(*index, change);
      ++batches_;
    };
    watch::watch_root({root_}, stop_, sink, [&] { watching_.set_value(); }, folders_);
  }

  const std::string root_;
  const StopFlag stop_;
  watch::FolderCover folders_;
  Guarded<core::Index> index_;
  std::promise<void> watching_;  // not std::latch: MinGW's GCC 12 loses its wake-ups
  std::atomic<int> batches_ = 0;
  platform::Thread thread_ = ok(platform::Thread::spawn("", [this] { watch(); }));
};

}  // namespace ruze::fs::test
