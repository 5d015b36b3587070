#include "ruze-fs/watch/folder_cover.h"

#include <gmock/gmock.h>

#include <atomic>
#include <thread>

#include "tests/support/expect.h"
#include "tests/support/files.h"

namespace ruze::fs::test {
namespace {

using ruze::test::eventually;
using ruze::test::ok;

// Counts the folders handed to it, and the calls that reach it once it is no longer attached.
class CountingWatch : public platform::ChangeWatch {
 public:
  Result<> request(const StopFlag& /*stop*/) override { return {}; }
  Result<platform::Notifications> wait(std::chrono::milliseconds /*timeout*/) override {
    return platform::Notifications();
  }

  void cover(const platform::Folder& /*folder*/) override {
    ++under_way_;
    if (detached_) ++late_calls_;
    std::this_thread::yield();  // as the system takes its time to add a watch
    ++covered_;
    --under_way_;
  }

  // Called once the attachment is gone: a call still under way, or one to come, is late.
  void detached() {
    detached_ = true;
    if (under_way_ > 0) ++late_calls_;
  }

  int covered() const { return covered_; }
  int late_calls() const { return late_calls_; }

 private:
  std::atomic<int> under_way_ = 0, covered_ = 0, late_calls_ = 0;
  std::atomic<bool> detached_ = false;
};

TEST(FolderCover, ReachesTheAttachedWatchesOnly) {
  const ruze::test::TempDir temp;
  const platform::Folder folder = ok(platform::Folder::at(temp.path()));
  watch::FolderCover folders;
  CountingWatch kept, gone;
  const watch::FolderCover::Attachment keeping(folders, kept);
  {
    const watch::FolderCover::Attachment going(folders, gone);
    folders.cover(folder);
  }
  folders.cover(folder);
  EXPECT_EQ(kept.covered(), 2);
  EXPECT_EQ(gone.covered(), 1);
}

// A walk's threads cover folders while the watches of its roots are opened again and again, as
// when a root goes away and comes back. Once an attachment has ended, its watch may be freed: no
// call may still be under way in it, and none may begin.
TEST(FolderCover, AnEndedAttachmentWaitsForTheCallsUnderWay) {
  const ruze::test::TempDir temp;
  const platform::Folder folder = ok(platform::Folder::at(temp.path()));
  watch::FolderCover folders;
  std::atomic<bool> walking = true;
  std::atomic<int> late_calls = 0;
  {
    std::vector<std::jthread> walkers;
    for (int i = 0; i < 4; ++i) {
      walkers.emplace_back([&] {
        while (walking) folders.cover(folder);
      });
    }
    std::vector<std::jthread> openers;
    for (int i = 0; i < 3; ++i) {
      openers.emplace_back([&] {
        for (int round = 0; round < 500; ++round) {
          auto watch = std::make_unique<CountingWatch>();
          {
            const watch::FolderCover::Attachment covered(folders, *watch);
            ASSERT_TRUE(eventually([&] { return watch->covered() > 0; }));
          }
          watch->detached();
          late_calls += watch->late_calls();
        }
      });
    }
    openers.clear();
    walking = false;
  }
  EXPECT_EQ(late_calls, 0);
}

}  // namespace
}  // namespace ruze::fs::test
