// Real links in the staging folder, which the listing shows as Windows shows a symbolic link or a
// junction. Each leads to what was verified, so only the link itself can be refused.

#include <gmock/gmock.h>

#include <filesystem>

#include "app/updater/client/swap.h"
#include "app/updater/tests/old_copy.h"

namespace ruze::app::updater {
namespace {

namespace disk = std::filesystem;

TEST(Swap, FollowsNoRealLinkInTheStagingFolder) {
  for (const char* link : {"files/b.txt", "files/sub", "files", ""}) {
    const OldCopy copy;
    const disk::path folder = disk::path(copy.dir.native()) / "copy/.update/staged";
    const disk::path staged = *link ? folder / link : folder;
    const disk::path elsewhere = disk::path(copy.dir.native()) / "elsewhere";
    disk::rename(staged, elsewhere);
    if (disk::is_directory(elsewhere)) {
      disk::create_directory_symlink(elsewhere, staged);
    } else {
      disk::create_symlink(elsewhere, staged);
    }
    const std::string name = disk::path(link).empty() ? "staged" : disk::path(link).filename();
    EXPECT_THAT(test::error_of(swap_in(copy.installation)),
                testing::EndsWith(fmt::format("{} is a link", name)));
    EXPECT_EQ(copy.snapshot(), OLD_FILES) << link;
  }
}

}  // namespace
}  // namespace ruze::app::updater
