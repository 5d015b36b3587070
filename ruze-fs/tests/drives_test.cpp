#include "ruze-fs/drives.h"

#include <gmock/gmock.h>

namespace ruze::fs::test {
namespace {

using enum platform::DriveType;

TEST(Drives, AreListedUnlessTheirMediaIsMissing) {
  const platform::VolumeNames names{"Duomenys", "exFAT"};
  EXPECT_THAT(drives::list_drives({{'A', Removable},
                                   {'C', Fixed},
                                   {'D', Optical},
                                   {'E', Optical, names},
                                   {'F', Removable, names, 9, 4},
                                   {'R', RamDisk},
                                   {'Z', Remote}}),
              testing::ElementsAre(
                  DriveInfo{'C'}, DriveInfo{'E', "Duomenys", "exFAT", 0, 0, DriveKind::Optical},
                  DriveInfo{'F', "Duomenys", "exFAT", 9, 4, DriveKind::Removable}, DriveInfo{'R'},
                  DriveInfo{.letter = 'Z', .kind = DriveKind::Remote}));
}

TEST(Drives, IncludeTheSystemDriveWithItsSpace) {
  const std::vector<DriveInfo> listed = drives::list_drives();
  const auto system = std::ranges::find(listed, 'C', &DriveInfo::letter);
  ASSERT_NE(system, listed.end());
  EXPECT_EQ(system->kind, DriveKind::Fixed);
  EXPECT_NE(system->fs, "");
  EXPECT_GT(system->total, system->free);
}

}  // namespace
}  // namespace ruze::fs::test
