// What indexing makes of the notices about a drive that is being removed, on drives that the test
// makes: the stand-in's map of drives lets one be gone.
#include "app/indexing/volume_notices.h"

#include <filesystem>
#include <fstream>
#include <future>

#include "app/indexing/drive_poller.h"

#include "app/indexing/tests/fixture.h"
#include "ruze-platform/volume_notice.h"
#include "tests/support/scoped_variable.h"

namespace ruze::app {
namespace {

using platform::VolumeNotice;

class VolumeNotices : public StateFixture {
 protected:
  const test::TempDir drives;
  const test::ScopedVariable mounts{"KRVDUVORO_MOUNTS", drives.native()};
};

TEST_F(VolumeNotices, ADriveIsPausedWhileItMayGoAndLeavesTheIndexOnceGone) {
  listen_to_volume_notices(*state);
  state->loaded = true;
  add_file(R"(Q:\on a drive that goes)");
  state->update_volume_status(R"(Q:\)",
                              [](VolumeStatus& status) { status.state = VolumeState::Watching; });

  platform::deliver_volume_notice('Q', VolumeNotice::RemovalAsked);
  EXPECT_EQ(state->status_snapshot().volumes.at(0).state, VolumeState::Paused);
  EXPECT_TRUE(indexed(R"(Q:\on a drive that goes)"));
  platform::deliver_volume_notice('Q', VolumeNotice::Removed);
  EXPECT_FALSE(platform::volume_released('Q'));
  EXPECT_TRUE(test::eventually([&] {
    return !indexed(R"(Q:\on a drive that goes)") && state->status_snapshot().volumes.empty();
  }));
}

// Listing the drives may wait long on a network letter: the notice thread does not wait for that.
TEST_F(VolumeNotices, ADriveThatWentIsReconciledWithoutHoldingUpTheNextNotice) {
  listen_to_volume_notices(*state);
  state->loaded = true;
  add_file(R"(Q:\on a drive that goes)");
  std::future<void> answered;  // outlives the lock, which the old way waited for
  {
    const auto holds_back_the_reconciliation = state->settings.write();
    answered = std::async(std::launch::async, [] {
      platform::deliver_volume_notice('Q', VolumeNotice::Removed);
      platform::deliver_volume_notice('R', VolumeNotice::RemovalAsked);
    });
    EXPECT_EQ(answered.wait_for(30s), std::future_status::ready);
    EXPECT_TRUE(platform::volume_released('R'));
    EXPECT_TRUE(indexed(R"(Q:\on a drive that goes)"));
  }
  EXPECT_TRUE(test::eventually([&] { return !indexed(R"(Q:\on a drive that goes)"); }));
  platform::deliver_volume_notice('R', VolumeNotice::Removed);
}

// Media taken out of a reader that stays may leave no other word than a dismount. Once the drive is
// no longer listed it is gone, and the next media under its letter can be read.
TEST_F(VolumeNotices, ADriveLetGoThatLeavesTheListOfDrivesIsGone) {
  namespace disk = std::filesystem;
  disk::create_directory(drives.native() + "/D");
  std::ofstream(drives.native() + "/D.removable").flush();
  DrivePoller poller;
  EXPECT_TRUE(poller.drives_changed());
  platform::deliver_volume_notice('D', VolumeNotice::Locked);
  EXPECT_FALSE(poller.drives_changed());
  EXPECT_TRUE(platform::volume_released('D'));

  disk::remove(drives.native() + "/D");
  EXPECT_TRUE(poller.drives_changed());
  EXPECT_FALSE(platform::volume_released('D'));
  EXPECT_TRUE(platform::volume_went('D'));
}

}  // namespace
}  // namespace ruze::app
