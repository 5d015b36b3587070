/*
 * Runs `walk_volume` over real temporary folders and checks what it lists, leaves out, reports and
 * refuses. Some tests compare the index that `walked` gives, while those of failure and progress
 * use the fixture's `walk`, whose builder, stop flag and progress list can be looked at after the
 * call.
 */
#include "ruze-fs/walk.h"

#include <gmock/gmock.h>

#include "ruze-base/guarded.h"
#include "ruze-base/strings.h"
#include "ruze-fs/entry_meta.h"
#include "ruze-fs/tests/listing.h"
#include "ruze-platform/path.h"
#include "tests/support/files.h"

namespace ruze::fs::test {
namespace {

using testing::ElementsAre;

class Walk : public testing::Test {
 protected:
  Result<> walk(const std::string& root) {
    return walk::walk_volume(root, builder, {}, stop,
                             [&](uint64_t found) { progress.lock()->push_back(found); });
  }

  const ruze::test::TempDir temp;
  // Takes its path from `temp`, which must therefore be declared first.
  core::VolumeBuilder builder{temp.path(), core::VolumeKind::Walk};
  const StopFlag stop;
  Guarded<std::vector<uint64_t>> progress;
};

TEST_F(Walk, FindsEveryFileWithItsMetadataAtAnyDepth) {
  // Four folder names of 100 characters take the path past the classic Windows limit of 260. They
  // are 4 of the 8 entries; the others are the 3 files and `Žąsys`.
  const std::string name(100, 'x'), deep = fmt::format(R"({0}\{0}\{0}\{0}\ū 😀.txt)", name);
  const Lines files = {temp.write("top.txt", "12345"), temp.write(R"(Žąsys\empty)"),
                       temp.write(deep, "deep")};
  const core::Index index = walked(temp.path());
  EXPECT_EQ(listing(index).size(), 8);
  for (const std::string& path : {files[0], files[1], files[2], temp / "Žąsys"}) {
    const core::EntryId id = index.lookup_path(path).value();
    EXPECT_EQ(index.entry_path(id), path);
    EXPECT_EQ(index.entry(id).meta(), entry_meta(ok(platform::file_info(path)))) << path;
    EXPECT_GE(index.entry(id).key, 16);
  }
}

TEST_F(Walk, LeavesOutExcludedFoldersAndNothingElse) {
  for (const char* file : {R"(Ąžuolas\Old\a)", R"(Ąžuolas 2\b)", "c"}) temp.write(file);
  // Letter case, slashes and a trailing separator must not prevent the match, nor may `Ąžuolas 2`
  // match by its beginning. `c` stays although it is excluded by name, because it is a file.
  const std::string folder = replace_all(temp / R"(ąŽUOLAS\)", "\\", "/");
  EXPECT_THAT(listing(walked(temp.path(), {"", folder, temp / "c"})),
              ElementsAre("c", "Ąžuolas 2", R"(Ąžuolas 2\b)"));
  // The drive's root holds the walked folder itself, whose own files are still listed, but none of
  // its subfolders.
  EXPECT_THAT(listing(walked(temp.path(), {temp.path().substr(0, 3)})), ElementsAre("c"));
}

TEST(WalkPaths, KeepOnlyTheBackslashOfARoot) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:/Users/Me//", R"(c:\users\me)"}, {R"(D:\\)", R"(d:\)"}, {"E:", "e:"}, {R"(\\)", R"(\)"}};
  for (const auto& [path, normal] : cases) EXPECT_EQ(walk::normalize_path(path), normal);
}

TEST_F(Walk, RefusesARootThatIsNoFolder) {
  for (const std::string& root : {temp / "missing", temp.write("file")}) {
    EXPECT_THAT(error_of(walk(root)), testing::StartsWith("cannot read " + root + ": "));
  }
  EXPECT_THAT(*progress.lock(), ElementsAre());
}

TEST_F(Walk, EndsWithoutAResultWhenStopped) {
  temp.write("file");
  stop.request();
  EXPECT_EQ(error_of(walk(temp.path())), "walk of " + temp.path() + " cancelled");
  EXPECT_EQ(builder.size(), 0);
  EXPECT_THAT(*progress.lock(), ElementsAre());
}

TEST_F(Walk, OfAnEmptyFolderReportsZero) {
  ok(walk(temp.path()));
  EXPECT_THAT(*progress.lock(), ElementsAre(0));
}

}  // namespace
}  // namespace ruze::fs::test
