// The stand-in's volume devices let go of their image as Windows' let go of their drive.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "ruze-platform/directory.h"
#include "ruze-platform/os_error.h"
#include "ruze-platform/volume_device.h"
#include "ruze-platform/volume_notice.h"
#include "tests/support/expect.h"
#include "tests/support/files.h"
#include "tests/support/scoped_variable.h"

namespace ruze::platform {
namespace {

namespace disk = std::filesystem;

// Whether this process has a descriptor open on `path`.
bool holds_open(const disk::path& path) {
  for (const auto& descriptor : disk::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (disk::read_symlink(descriptor.path(), error) == path) return true;
  }
  return false;
}

// As for a removal, so for a lock or a dismount, as a format or a disk check asks for.
TEST(VolumeNotices, ADeviceClosesItsImageWhileItsDriveIsLetGo) {
  const test::TempDir mounts;
  const test::ScopedVariable variable("KRVDUVORO_MOUNTS", mounts.native());
  disk::create_directory(mounts.native() + "/D");
  const disk::path image = mounts.native() + "/D.ntfs";
  std::ofstream(image) << std::string(4096, 'x');
  for (const auto& [let_go, taken_back] :
       {std::pair(VolumeNotice::RemovalAsked, VolumeNotice::RemovalFailed),
        std::pair(VolumeNotice::Locked, VolumeNotice::Unlocked)}) {
    std::unique_ptr<VolumeDevice> device = test::ok(open_volume_device('D', VolumeAccess::Read));
    std::array<uint8_t, 512> sector{};
    EXPECT_EQ(test::ok(device->read_at(0, sector)), sector.size());
    ASSERT_TRUE(holds_open(image));

    deliver_volume_notice('D', let_go);
    EXPECT_FALSE(holds_open(image));
    EXPECT_EQ(device->read_at(0, sector).error().os_code(), os_code::DeviceRemoved);
    EXPECT_EQ(open_volume_device('D', VolumeAccess::Read).error().os_code(),
              os_code::DeviceRemoved);
    EXPECT_EQ(list_dir(R"(D:\)").error().os_code(), os_code::DeviceRemoved);

    deliver_volume_notice('D', taken_back);
    device = test::ok(open_volume_device('D', VolumeAccess::Read));
    EXPECT_TRUE(holds_open(image));
    test::ok(list_dir(R"(D:\)"));
  }
  deliver_volume_notice('D', VolumeNotice::Removed);
  EXPECT_FALSE(holds_open(image));
}

}  // namespace
}  // namespace ruze::platform
