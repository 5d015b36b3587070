// What indexing makes of the notices about a drive that is being removed, on drives that the test
// makes: the stand-in's map of drives lets one be gone.
#include "app/indexing/volume_notices.h"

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
  EXPECT_FALSE(indexed(R"(Q:\on a drive that goes)"));
  EXPECT_THAT(state->status_snapshot().volumes, testing::IsEmpty());
  EXPECT_FALSE(platform::volume_released('Q'));
}

}  // namespace
}  // namespace ruze::app
