// Real links in the updater's folder, which the listing shows as Windows shows a symbolic link or a
// junction, and real hard links. Each leads to what was verified, or to a file of somebody else's,
// so only the link itself can be refused.

#include <gmock/gmock.h>

#include <filesystem>
#include <functional>

#include "app/updater/client/client.h"
#include "app/updater/client/swap.h"
#include "app/updater/client/updater_process.h"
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

// A link at each file and folder of the updater's folder, or a second name of a staged file, made
// by whoever may write there: what the link leads to stays as it was, whatever the updater does
// next, and the copy stays one release, the old one where the updater refuses to go on.
TEST(Swap, ChangesNothingThatALinkInItsFolderLeadsTo) {
  enum Link { Symbolic, Hard };
  struct Case {
    std::string_view at;  // below the updater's folder
    Link link;
    StagedBy staged_by;
    // What the updater does next: the copy is the old release where it fails.
    std::function<Result<>(const OldCopy&)> next;
    std::string_view refusal = "";  // how it fails, where it must
  };
  const auto swap = [](const OldCopy& copy) { return swap_in(copy.installation); };
  const auto start = [](const OldCopy& copy) -> Result<> {
    TRY(tidy_up_at_start(copy.installation.program()));
    return swap_in(copy.installation);
  };
  const auto write_at = [](std::string_view path) {
    return [path = std::string(path)](const OldCopy& copy) {
      return real_swap_files().write(copy.installation.path(path), "");
    };
  };
  const auto lock_and_swap = [](const OldCopy& copy) -> Result<> {
    const platform::FileLock lock = TRY(copy.installation.lock());
    return swap_in(copy.installation);
  };
  const auto start_updater = [](const OldCopy& copy) -> Result<> {
    const UpdateClient client = TRY(copy.updater.update_manager(CHECK_TIMEOUT));
    const SemanticVersion version = TRY(SemanticVersion::parse("0.3.0"));
    return client.apply_after_exit({.version = version}, Restart::No);
  };
  constexpr StagedBy THIS = StagedBy::ThisCopy, OLDER = StagedBy::OlderCopy;
  const Case cases[] = {
      {"", Symbolic, THIS, start},
      {"", Symbolic, THIS, lock_and_swap, ".update is a link"},
      {"staged/ready", Symbolic, THIS, write_at(".update/staged/ready")},
      {"last-error.txt", Symbolic, THIS, write_at(".update/last-error.txt")},
      {"staged/listed.json", Symbolic, OLDER, swap},
      {"staged/release.json", Symbolic, THIS, swap},
      {"staged/files/b.txt", Hard, THIS, swap, "b.txt is a hard link"},
      {"staged/files/a.exe", Hard, OLDER, swap, "a.exe is a hard link"},
      {"staged/updater-a.exe", Hard, THIS, start_updater,
       "the staged updater is not the program that was verified"},
      {"replaced", Symbolic, THIS, start},
      {"replaced/a.exe", Symbolic, THIS, start},
  };
  for (const Case& test_case : cases) {
    const OldCopy copy(test_case.staged_by);
    const disk::path root(copy.dir.native());
    const disk::path at =
        test_case.at.empty() ? root / "copy/.update" : root / "copy/.update" / test_case.at;
    // Somebody else's files, with the content that the link replaces where it has one.
    disk::create_directories(root / "elsewhere/folder");
    copy.dir.write(R"(elsewhere\folder\b.txt)", "somebody's b.txt");
    if (disk::is_regular_file(at)) {
      disk::copy_file(at, root / "elsewhere/file");
      disk::remove(at);
    } else if (disk::is_directory(at)) {
      disk::rename(at, root / "elsewhere/folder/moved");
    }
    if (!disk::exists(root / "elsewhere/file")) copy.dir.write(R"(elsewhere\file)", "somebody's");
    const bool is_folder = test_case.at.empty() || test_case.at == "replaced";
    disk::create_directories(at.parent_path());
    if (test_case.link == Hard) {
      disk::create_hard_link(root / "elsewhere/file", at);
    } else if (is_folder) {
      disk::create_directory_symlink(root / "elsewhere/folder", at);
    } else {
      disk::create_symlink(root / "elsewhere/file", at);
    }
    Snapshot elsewhere;
    take_snapshot(copy.dir / "elsewhere", "", elsewhere);

    const Result<> done = test_case.next(copy);
    Snapshot after;
    take_snapshot(copy.dir / "elsewhere", "", after);
    EXPECT_EQ(after, elsewhere) << test_case.at;
    const Snapshot files = copy.snapshot();
    // Whoever made a second name could change the file after its check.
    if (!test_case.refusal.empty()) {
      EXPECT_THAT(test::error_of(done), testing::EndsWith(test_case.refusal)) << test_case.at;
    }
    if (done && files != OLD_FILES) {
      EXPECT_EQ(release_of(files), NEW_RELEASE) << test_case.at;
    } else {
      EXPECT_EQ(files, OLD_FILES) << test_case.at << ": " << test::error_of(done);
    }
  }
}

}  // namespace
}  // namespace ruze::app::updater
