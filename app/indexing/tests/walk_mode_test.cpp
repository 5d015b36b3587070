#include "app/indexing/walk_mode.h"

#include <future>

#include "app/indexing/tests/fixture.h"
#include "app/indexing/volume_notices.h"
#include "ruze-fs/tests/listing.h"
#include "ruze-platform/change_watch.h"
#include "ruze-platform/directory.h"
#include "ruze-platform/file.h"
#include "ruze-platform/os_error.h"
#include "ruze-platform/volume_notice.h"

namespace ruze::app {
namespace {

using Kind = fs::FsChange::Kind;
using test::eventually;

class Walking : public WorkerFixture {
 protected:
  void TearDown() override {
    watch.reset();
    WorkerFixture::TearDown();
  }
  void start_watching() {
    start_worker([job = job_for(root), shared = watch] { (void)walk_and_watch(job, shared); });
  }

  const std::string root = dir / R"(disk\)";
  std::shared_ptr<RootWatch> watch = std::make_shared<RootWatch>(job_for(root));
};

// In a folder below the root, which a system that watches folders one by one watches only once
// the walk has reached it.
TEST_F(Walking, WhatChangesBetweenTheFirstWalkAndItsCommitIsSeen) {
  const std::string removed = dir.write(R"(disk\sub\removed)");
  {
    const IndexChange holds_back_the_commit(*state);
    start_watching();
    ASSERT_TRUE(eventually([&] { return volume().scanned == 2; }));
    test::ok(platform::remove_file(removed));
    dir.write(R"(disk\sub\created)");
  }
  EXPECT_TRUE(eventually([&] { return indexed(root + R"(sub\created)") && !indexed(removed); }));
}

TEST_F(Walking, LostEventsLeadToOneMoreWalkWhoseCommitUndoesNothing) {
  const std::string old_file = dir.write(R"(disk\old)");
  start_watching();
  ASSERT_TRUE(reaches(VolumeState::Watching));
  watch->receive({{Kind::Overflow}, {Kind::Upsert, root + "before the walk"}});
  watch->receive({{Kind::Overflow}});
  EXPECT_TRUE(indexed(root + "before the walk"));
  {
    // None of these changes is on the disk, as if the walk had passed their folder already.
    const auto holds_back_the_walk = state->settings.write();
    pass_exactly(2s);
    watch->receive({{Kind::Remove, old_file}, {Kind::Upsert, root + "during the walk"}});
    EXPECT_TRUE(indexed(root + "during the walk"));
  }
  ASSERT_TRUE(reaches(VolumeState::Watching));
  EXPECT_FALSE(indexed(root + "before the walk"));
  EXPECT_TRUE(indexed(root + "during the walk"));
  EXPECT_FALSE(indexed(old_file));

  await_sleep();
  clock.advance(1h);
  await_sleep();
  EXPECT_EQ(times_logged("watcher lost events, walking again"), 1);
}

// Windows asks before it removes, locks or dismounts a drive, and gets it only once every handle on
// it is closed.
class LetGoWalkedDrive : public Walking,
                         public testing::WithParamInterface<
                             std::pair<platform::VolumeNotice, platform::VolumeNotice>> {};

TEST_P(LetGoWalkedDrive, IsCaughtUpWithOnceTakenBack) {
  const auto [let_go, taken_back] = GetParam();
  listen_to_volume_notices(*state);
  dir.write(R"(disk\old)");
  start_watching();
  ASSERT_TRUE(reaches(VolumeState::Watching));
  const char letter = root.front();

  platform::deliver_volume_notice(letter, let_go);
  EXPECT_EQ(volume().state, VolumeState::Paused);
  const auto refused = platform::open_change_watch(root);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().os_code(), platform::os_code::DeviceRemoved);
  EXPECT_EQ(platform::list_dir(root).error().os_code(), platform::os_code::DeviceRemoved);
  dir.write(R"(disk\made while paused)");
  platform::deliver_volume_notice(letter, taken_back);
  EXPECT_EQ(volume().state, VolumeState::Scanning);

  // The watcher opens its handle again and, having missed what happened meanwhile, asks for a walk.
  EXPECT_TRUE(eventually([&] {
    clock.advance(SLEEP_STEP);
    return indexed(root + "made while paused") && volume().state == VolumeState::Watching;
  }));
}

INSTANTIATE_TEST_SUITE_P(RemovalOrLock, LetGoWalkedDrive,
                         testing::Values(std::pair(platform::VolumeNotice::RemovalAsked,
                                                   platform::VolumeNotice::RemovalFailed),
                                         std::pair(platform::VolumeNotice::Locked,
                                                   platform::VolumeNotice::Unlocked)));

// Tells the test of every folder that the walk is about to list, from the walk's threads.
class ListingHook : public platform::ChangeWatch {
 public:
  using BeforeListing = std::function<void(const platform::Folder&)>;
  explicit ListingHook(BeforeListing before_listing) : before_listing_(std::move(before_listing)) {}
  Result<> request(const StopFlag& /*stop*/) override { return {}; }
  void cover(const platform::Folder& folder) override { before_listing_(folder); }
  Result<platform::Notifications> wait(std::chrono::milliseconds timeout) override {
    platform::real_clock().sleep_for(timeout);
    return platform::Notifications();
  }

 private:
  BeforeListing before_listing_;
};

// What a walk opens, and when Windows had its answer, in their order. Shared with the threads that
// outlive the test's body.
struct WalkRecord {
  Guarded<std::vector<std::string>> events;
  std::atomic<bool> holding = true;
};

// Windows asks for the drive while a folder of the first walk is being listed. The answer waits for
// that listing, no folder is opened after it, and once the drive stays the walk is done again.
TEST_F(Walking, ADriveAskedForDuringAListingIsAnsweredOnceItEndsAndWalkedAgainWhenItStays) {
  using platform::VolumeNotice;
  listen_to_volume_notices(*state);
  for (const char* name : {R"(disk\held\a)", R"(disk\held\deeper\b)", R"(disk\held\deeper\c\d)",
                           R"(disk\other\e)", R"(disk\f)"}) {
    dir.write(name);
  }
  const char letter = root.front();
  const auto record = std::make_shared<WalkRecord>();
  // The folder that holds "deeper" is held open.
  const auto before_listing = [record, letter](const platform::Folder& folder) {
    record->events.lock()->push_back("opened");
    bool is_held = false;
    (void)folder.list(
        [&](platform::DirEntry&& entry) { return !(is_held = entry.name == "deeper"); });
    if (!is_held || !record->holding.exchange(false)) return;
    record->events.lock()->push_back("holding");
    EXPECT_TRUE(test::eventually([&] { return platform::volume_released(letter); }));
    record->events.lock()->push_back("released while held");
  };
  watch = std::make_shared<RootWatch>(
      job_for(root),
      [before_listing](std::string_view) -> Result<std::unique_ptr<platform::ChangeWatch>> {
        return std::make_unique<ListingHook>(before_listing);
      });
  start_watching();
  ASSERT_TRUE(
      test::eventually([&] { return std::ranges::count(*record->events.lock(), "holding"); }));

  std::future<void> asked = std::async(std::launch::async, [&] {
    platform::deliver_volume_notice(letter, VolumeNotice::RemovalAsked);
    record->events.lock()->push_back("answered");
  });
  asked.get();
  EXPECT_EQ(volume().state, VolumeState::Paused);
  await_sleep();  // the walk has ended, or waits to be done again
  const std::vector<std::string> until_answered = *record->events.lock();
  EXPECT_THAT(until_answered,
              testing::IsSupersetOf({"holding", "released while held", "answered"}));
  const auto answer = std::ranges::find(until_answered, "answered");
  EXPECT_LT(std::ranges::find(until_answered, "released while held"), answer);
  EXPECT_EQ(answer + 1, until_answered.end()) << "a folder was opened after the answer";

  dir.write(R"(disk\held\made while paused)");
  platform::deliver_volume_notice(letter, VolumeNotice::RemovalFailed);
  EXPECT_TRUE(eventually([&] {
    clock.advance(SLEEP_STEP);
    return volume().state == VolumeState::Watching;
  }));
  EXPECT_EQ(fs::test::listing(*state->index.read()), fs::test::listing(fs::test::walked(root)));
  EXPECT_TRUE(indexed(root + R"(held\made while paused)"));
}

// As on a file system that sends no notifications, until it does.
class RefusingWatch : public platform::ChangeWatch {
 public:
  explicit RefusingWatch(std::shared_ptr<const std::atomic<bool>> refusing)
      : refusing_(std::move(refusing)) {}
  Result<> request(const StopFlag& /*stop*/) override {
    if (*refusing_) return fail("no notifications here");
    return {};
  }
  void cover(const platform::Folder& /*folder*/) override {}
  Result<platform::Notifications> wait(std::chrono::milliseconds timeout) override {
    platform::real_clock().sleep_for(timeout);
    return platform::Notifications();
  }

 private:
  std::shared_ptr<const std::atomic<bool>> refusing_;
};

TEST_F(Walking, ARootWhoseChangeRequestsAreRefusedIsShownAsNotWatchedUntilOneIsTaken) {
  dir.write(R"(disk\file)");
  // The watcher's thread outlives the test's body.
  const auto refusing = std::make_shared<std::atomic<bool>>(true);
  watch = std::make_shared<RootWatch>(
      job_for(root),
      [refusing](std::string_view) -> Result<std::unique_ptr<platform::ChangeWatch>> {
        return std::make_unique<RefusingWatch>(refusing);
      });
  start_watching();
  ASSERT_TRUE(reaches(VolumeState::Ready));
  EXPECT_EQ(volume().error, "not watched: no notifications here");
  *refusing = false;
  ASSERT_TRUE(reaches(VolumeState::Watching));
  EXPECT_EQ(volume().error, std::nullopt);
  EXPECT_EQ(times_logged("no notifications here"), 1);
}

TEST_F(Walking, AVolumeThatAJournalMayGoOnWithIsNotTouchedUntilItIsReplaced) {
  dir.write(R"(disk\file)");
  test::ok(commit_scan(*IndexChange(*state), {root, core::VolumeKind::Ntfs}, "[7,40]"));
  watch->receive({{Kind::Upsert, root + "file"}});
  EXPECT_FALSE(indexed(root + "file"));

  test::ok(walk_once(job_for(root)));
  EXPECT_TRUE(indexed(root + "file"));
  EXPECT_EQ(state->index.read()->volume(0)->state, "");
  EXPECT_EQ(volume().state, VolumeState::Ready);
  EXPECT_EQ(volume().progress, 1);
}

TEST_F(Walking, ProgressIsMeasuredAgainstTheLastCountAndAStoppedWalkCommitsNothing) {
  for (const char* name : {R"(disk\a)", R"(disk\b)"}) dir.write(name);
  state->update_volume_status(root, [](VolumeStatus& status) { status.entries = 1; });
  {
    const IndexChange holds_back_the_commit(*state);
    start_worker([&] { walk_share(job_for(root), 5min); });
    ASSERT_TRUE(eventually([&] { return volume().scanned == 2; }));
    stop.request();
  }
  join_worker();
  EXPECT_EQ(volume().progress, 0.99);
  EXPECT_EQ(volume().state, VolumeState::Scanning);
  EXPECT_EQ(state->index.read()->generation(), 0);
}

TEST_F(Walking, AShareIsTriedAtEveryIntervalAndKeepsItsFilesWhileItIsAway) {
  start_worker([&] { walk_share(job_for(root), 5min); });
  ASSERT_TRUE(reaches(VolumeState::Error));
  EXPECT_THAT(*volume().error, testing::StartsWith("cannot read " + root + ": "));
  EXPECT_TRUE(log.contains(root + ": walk failed: " + *volume().error));

  const std::string file = dir.write(R"(disk\file)");
  pass_exactly(5min);
  ASSERT_TRUE(reaches(VolumeState::Ready));
  EXPECT_EQ(volume().error, std::nullopt);
  EXPECT_EQ(volume().kind, core::VolumeKind::Smb);
  EXPECT_EQ(volume().entries, 2);

  test::ok(platform::rename(dir / "disk", dir / "away"));
  pass_exactly(5min);
  ASSERT_TRUE(reaches(VolumeState::Error));
  EXPECT_TRUE(indexed(file));
}

}  // namespace
}  // namespace ruze::app
