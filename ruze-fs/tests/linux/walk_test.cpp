// What Wine cannot make, or only slowly.
#include "ruze-fs/walk.h"

#include <gmock/gmock.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ruze-fs/tests/listing.h"
#include "tests/support/files.h"
#include "tests/support/log_capture.h"

namespace ruze::fs::test {
namespace {

namespace disk = std::filesystem;
using testing::ElementsAre;

// Root may read everything.
class AsOrdinaryUser {
 public:
  AsOrdinaryUser() { std::ignore = seteuid(65'534); }
  ~AsOrdinaryUser() { std::ignore = seteuid(getuid()); }
};

TEST(LinuxWalk, GoesOnPastLinkLoopsAndNamesThatAreNotUnicode) {
  const ruze::test::TempDir temp;
  const disk::path root = temp.native();
  disk::create_directory(root / "bad\xFF");
  std::ofstream(root / "bad\xFF/back\\slash").close();
  disk::create_directory_symlink("..", root / "bad\xFF/up");
  disk::create_symlink("itself", root / "itself");

  const core::Index index = walked(temp.path());
  EXPECT_THAT(listing(index),
              ElementsAre("bad\uFFFD", "bad\uFFFD\\back\uF05Cslash", "bad\uFFFD\\up", "itself"));
  EXPECT_EQ(index.entry(index.lookup_path(temp / "bad\uFFFD\\up").value()).attributes, 0x410);
}

TEST(LinuxWalk, ListsAnUnreadableFolderWithoutItsContents) {
  const ruze::test::TempDir temp;
  temp.write(R"(closed\secret)");
  temp.write(R"(open\file)");
  disk::permissions(temp.native(), disk::perms::all);
  disk::permissions(temp.native() + "/open", disk::perms::all);
  disk::permissions(temp.native() + "/closed", disk::perms::none);
  const ruze::test::LogCapture log(log::Level::Debug);
  {
    const AsOrdinaryUser user;
    EXPECT_THAT(listing(walked(temp.path())), ElementsAre("closed", "open", R"(open\file)"));
  }
  EXPECT_TRUE(log.contains("DEBUG [ruze_fs::walk] walk: skipping " + temp / "closed" +
                           ": Access is denied. (os error 5)"));
  disk::permissions(temp.native() + "/closed", disk::perms::all);
}

TEST(LinuxWalk, ReportsProgressFromItsJobsAndPassesOnTheirPanic) {
  const ruze::test::TempDir temp;
  for (int file = 0; file < 10'005; ++file)
    std::ofstream(fmt::format("{}/{}", temp.native(), file));
  core::VolumeBuilder builder(temp.path(), core::VolumeKind::Walk);
  const auto walk = [&](const walk::Progress& progress) {
    ok(walk::walk_volume(temp.path(), builder, {}, StopFlag(), progress));
  };
  std::vector<uint64_t> reports;
  walk([&](uint64_t found) { reports.push_back(found); });
  EXPECT_THAT(reports, ElementsAre(10'005, 10'005));

  const auto panic_once = [first = true](uint64_t /*found*/) mutable {
    if (std::exchange(first, false)) throw std::range_error("panic");
  };
  EXPECT_THROW(walk(panic_once), std::range_error);
}

}  // namespace
}  // namespace ruze::fs::test
