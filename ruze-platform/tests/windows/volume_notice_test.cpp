// A folder that the program watches must not keep its drive from being removed.
#include <windows.h>

#include <gmock/gmock.h>

#include "ruze-platform/change_watch.h"
#include "ruze-platform/directory.h"
#include "ruze-platform/os_error.h"
#include "ruze-platform/volume_notice.h"
#include "ruze-platform/windows/volume_events.h"
#include "ruze-platform/windows/wide.h"
#include "tests/support/expect.h"
#include "tests/support/files.h"
#include "tests/support/log_capture.h"

namespace ruze::platform {
namespace {

using namespace std::chrono_literals;

// Only a folder that no other handle holds opens so.
bool opens_unshared(const std::string& folder) {
  const HANDLE handle = CreateFileW(to_wide(folder).c_str(), FILE_LIST_DIRECTORY, 0, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  CloseHandle(handle);
  return true;
}

// A lock or a dismount comes as a custom event of the same registration.
TEST(VolumeNotices, AWatchLetsGoOfItsDriveWhileWindowsRemovesLocksOrDismountsIt) {
  const test::LogCapture log(log::Level::Debug);
  const test::TempDir temp;
  const char letter = temp.path().front();
  for (const auto& [let_go, taken_back] :
       {std::pair(VolumeNotice::RemovalAsked, VolumeNotice::RemovalFailed),
        std::pair(VolumeNotice::Locked, VolumeNotice::Unlocked)}) {
    std::unique_ptr<ChangeWatch> watch = test::ok(open_change_watch(temp.path()));
    test::ok(watch->request(StopFlag()));
    ASSERT_FALSE(opens_unshared(temp.path())) << "the system does not enforce sharing";
    // So the notices below travel as the system's own would: to the window, for that registration.
    EXPECT_FALSE(log.contains("no device notices"));

    deliver_volume_notice(letter, let_go);
    EXPECT_TRUE(opens_unshared(temp.path()));
    EXPECT_EQ(watch->wait(100ms).error().os_code(), os_code::DeviceRemoved);
    EXPECT_EQ(open_change_watch(temp.path()).error().os_code(), os_code::DeviceRemoved);
    EXPECT_EQ(list_dir(temp.path()).error().os_code(), os_code::DeviceRemoved);

    deliver_volume_notice(letter, taken_back);
    watch = test::ok(open_change_watch(temp.path()));
    EXPECT_FALSE(opens_unshared(temp.path()));
    test::ok(list_dir(temp.path()));
  }
  std::unique_ptr<ChangeWatch> watch = test::ok(open_change_watch(temp.path()));
  deliver_volume_notice(letter, VolumeNotice::Removed);
  EXPECT_TRUE(opens_unshared(temp.path()));
}

// Every event of a lock or a dismount, as Windows sends it: the watch lets go of the drive, and is
// taken again once that failed or ended.
TEST(VolumeNotices, EachEventOfALockOrADismountIsHeard) {
  const test::TempDir temp;
  const char letter = temp.path().front();
  // Places in the table of events.
  enum { Lock, LockFailed, Unlock, Dismount, DismountFailed, Mount };
  for (const auto& [let_go, taken_back] :
       {std::pair(Lock, LockFailed), std::pair(Lock, Unlock), std::pair(Dismount, DismountFailed),
        std::pair(Dismount, Mount)}) {
    const std::unique_ptr<ChangeWatch> watch = test::ok(open_change_watch(temp.path()));
    ASSERT_TRUE(deliver_volume_event(letter, VOLUME_EVENTS[let_go].id));
    EXPECT_TRUE(opens_unshared(temp.path())) << let_go;
    EXPECT_EQ(open_change_watch(temp.path()).error().os_code(), os_code::DeviceRemoved);
    ASSERT_TRUE(deliver_volume_event(letter, VOLUME_EVENTS[taken_back].id));
    EXPECT_TRUE(open_change_watch(temp.path())) << taken_back;
  }
}

}  // namespace
}  // namespace ruze::platform
