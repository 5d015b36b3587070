#include "app/updater/client/staging.h"

#include <gmock/gmock.h>

#include <functional>
#include <tuple>

#include "app/updater/client/client.h"
#include "app/updater/client/swap.h"
#include "app/updater/tests/old_copy.h"
#include "app/updater/tests/swap_faults.h"
#include "ruze-base/json/reader.h"
#include "ruze-platform/directory.h"
#include "ruze-platform/file.h"
#include "ruze-platform/os_error.h"
#include "ruze-platform/path.h"
#include "tests/support/expect.h"
#include "tests/support/manual_clock.h"

namespace ruze::app::updater {
namespace {

using test::error_of;
using test::ok;

Snapshot new_files(const OldCopy& copy) {
  return {{"a.exe", "new a.exe"},
          {"b.txt", "new b.txt"},
          {"new", "/"},
          {"new/deeper", "/"},
          {"new/deeper/d.txt", "new d.txt"},
          {"release.json", copy.dir.read(R"(copy\release.json)")},
          {"settings.json", "old settings.json"},
          {"sub", "/"},
          {"sub/c.txt", "new sub/c.txt"}};
}

// Each step of a swap in turn fails, or is where the updater is killed: the copy is then the old
// release, byte for byte, at once or after the next start has put it back, unless the new program
// was in place already, when that start finishes the swap. Put back, the release is still staged
// whole, so the next swap brings in all of the new one. So too for a release that an older copy
// staged without a list of its files.
TEST(Swap, LeavesTheOldReleaseOrTheNewOneWhereverItStops) {
  const test::ManualClock no_waiting;
  for (const StagedBy staged_by : {StagedBy::ThisCopy, StagedBy::OlderCopy}) {
    for (const Cut cut : {Cut::Failure, Cut::Kill}) {
      const std::string run = fmt::format("{}{}", staged_by == StagedBy::OlderCopy ? "older " : "",
                                          cut == Cut::Kill ? "cut off at " : "failed at ");
      size_t at = 0;
      for (;; ++at) {
        ASSERT_LT(at, 100u);
        const OldCopy copy(staged_by);
        const FaultyFiles files(real_swap_files(), at, cut);
        const Result<> swapped = swap_in(copy.installation, files, no_waiting);
        if (!files.reached()) {
          ok(swapped);
          break;
        }
        // Whole, so that the next start can put the rest right.
        const std::string program = copy.dir.read(R"(copy\a.exe)");
        EXPECT_THAT(program, testing::AnyOf("old a.exe", "new a.exe")) << run << at;
        if (cut == Cut::Kill && staged_by == StagedBy::OlderCopy && program == "old a.exe") {
          // That older program puts nothing back, and stages the release again.
          copy.stage_as_older_copy();
          ok(swap_in(copy.installation));
          EXPECT_EQ(copy.snapshot(), new_files(copy)) << run << at;
          continue;
        }
        ok(recover_swap(copy.dir / "copy", "A.EXE"));
        if (program == "new a.exe") {
          EXPECT_EQ(copy.snapshot(), new_files(copy)) << run << at;
          continue;
        }
        EXPECT_EQ(copy.snapshot(), OLD_FILES) << run << at;
        EXPECT_FALSE(copy.dir.has(R"(copy\.update\replaced)")) << run << at;

        ok(swap_in(copy.installation));
        EXPECT_EQ(copy.snapshot(), new_files(copy)) << run << at;
        EXPECT_EQ(ok(parse_manifest(copy.dir.read(R"(copy\release.json)"))).version.text(),
                  "0.3.0");
        // The old files wait for the new program's start; there is nothing to put back.
        EXPECT_EQ(copy.dir.read(R"(copy\.update\replaced\a.exe)"), "old a.exe");
        ok(recover_swap(copy.dir / "copy", "a.exe"));
        EXPECT_EQ(copy.snapshot(), new_files(copy)) << run << at;
      }
      // Each file moved aside and in, with the folders that takes, and the manifest last.
      EXPECT_GE(at, 2 * 5u) << run;
    }
  }
}

// Shows a link or a junction where the system under test cannot make one, as Windows lists it.
class LinkingFiles : public SwapFiles {
 public:
  explicit LinkingFiles(std::string link) : link_(std::move(link)) {}

  Result<platform::FileInfo> info(std::string_view path) const override {
    return as_link(TRY(SwapFiles::info(path)), path);
  }
  Result<std::vector<platform::DirEntry>> list(std::string_view folder) const override {
    std::vector<platform::DirEntry> entries = TRY(SwapFiles::list(folder));
    for (platform::DirEntry& entry : entries) {
      entry.info = as_link(entry.info, platform::join_path(folder, entry.name));
      if (entry.info.attributes & platform::attribute::ReparsePoint) entry.contents.reset();
    }
    return entries;
  }

 private:
  platform::FileInfo as_link(platform::FileInfo info, std::string_view path) const {
    if (path.ends_with(link_)) info.attributes |= platform::attribute::ReparsePoint;
    return info;
  }

  std::string link_;
};

// Whatever happened in the staging folder since the package was verified, nothing is moved.
TEST(Swap, RefusesAStagedReleaseThatIsNotWhatWasVerified) {
  const auto staged = [](const OldCopy& copy, std::string_view path) {
    return copy.dir / fmt::format(R"(copy\.update\staged\{})", path);
  };
  const auto rewrite_manifest = [&](const OldCopy& copy,
                                    const std::function<void(json::Value&)>& change) {
    json::Value manifest = ok(json::parse(copy.dir.read(R"(copy\.update\staged\release.json)")));
    change(manifest);
    ok(platform::write_file(staged(copy, "release.json"), manifest.dump()));
  };
  const auto older_version = [&](const OldCopy& copy) {
    rewrite_manifest(copy, [](json::Value& m) { m["version"] = "0.2.0"; });
  };
  const auto other_system = [&](const OldCopy& copy) {
    rewrite_manifest(copy, [](json::Value& m) { m["system"] = "other"; });
  };
  constexpr StagedBy THIS = StagedBy::ThisCopy, OLDER = StagedBy::OlderCopy;
  // Without a list, what is staged is taken as it is, but only as a newer release of this program
  // with nothing in it that Windows may read as another file.
  const std::tuple<StagedBy, std::string_view, std::function<void(const OldCopy&)>> changes[] = {
      {THIS, "b.txt is not the file that was verified",
       [&](const OldCopy& copy) {
         ok(platform::write_file(staged(copy, R"(files\b.txt)"), "NEW b.txt"));
       }},
      {THIS, "b.txt is not the file that was verified",
       [&](const OldCopy& copy) {
         ok(platform::write_file(staged(copy, R"(files\b.txt)"), "new b.txt!"));
       }},
      {THIS, "sub/x.dll was not verified",
       [&](const OldCopy& copy) {
         ok(platform::write_file(staged(copy, R"(files\sub\x.dll)"), ""));
       }},
      {THIS, "sub/c.txt is missing",
       [&](const OldCopy& copy) { ok(platform::remove_file(staged(copy, R"(files\sub\c.txt)"))); }},
      {THIS, "it names no a.exe",
       [&](const OldCopy& copy) {
         rewrite_manifest(copy, [](json::Value& m) { m["files"] = json::Value::object(); });
       }},
      {THIS, "it holds 0.2.0, which is not newer than the installed 0.2.0", older_version},
      {THIS, "it holds a.exe for other", other_system},
      {THIS, "the staged release.json is malformed: `files` names an unsafe path: ../b.txt",
       [&](const OldCopy& copy) {
         rewrite_manifest(copy,
                          [](json::Value& m) { m["files"]["../b.txt"] = m["files"]["b.txt"]; });
       }},
      {OLDER, "it holds 0.2.0, which is not newer than the installed 0.2.0", older_version},
      {OLDER, "it holds a.exe for other", other_system},
      {OLDER, "it names no a.exe",
       [&](const OldCopy& copy) { ok(platform::remove_file(staged(copy, R"(files\a.exe)"))); }},
      {OLDER, "sub/B~1.TXT is not a plain file name",
       [&](const OldCopy& copy) {
         ok(platform::write_file(staged(copy, R"(files\sub\B~1.TXT)"), ""));
       }},
  };
  for (const auto& [staged_by, error, change] : changes) {
    const OldCopy copy(staged_by);
    change(copy);
    EXPECT_EQ(error_of(swap_in(copy.installation)),
              fmt::format("the staged release is refused: {}", error));
    EXPECT_EQ(copy.snapshot(), OLD_FILES) << error;
  }

  // Links are not followed, whatever they lead to, in the staging folder or in the copy.
  const std::pair<std::string_view, std::string_view> links[] = {
      {R"(files\sub)", "sub is a link"},
      {R"(files\b.txt)", "b.txt is a link"},
      {R"(staged\files)", R"(staged\files is a link)"},
      {"staged", R"(.update\staged is a link)"},
      {R"(copy\.update)", R"(copy\.update is a link)"},
      {R"(copy\sub)", "sub of the copy is a link"},
      {R"(copy\new)", "new of the copy is a link"},
  };
  for (const StagedBy staged_by : {THIS, OLDER}) {
    for (const auto& [link, error] : links) {
      const OldCopy copy(staged_by);
      copy.dir.write(R"(copy\new\deeper\old.txt)");
      const Snapshot before = copy.snapshot();
      EXPECT_THAT(error_of(swap_in(copy.installation, LinkingFiles(std::string(link)))),
                  testing::EndsWith(error));
      EXPECT_EQ(copy.snapshot(), before) << link;
    }
  }
}

// The old files wait aside, and a stage would take the place of what a cut-off swap needs.
TEST(Stage, WaitsUntilTheLastUpdateIsClearedAway) {
  const OldCopy copy;
  copy.dir.write(R"(copy\.update\replaced\a.exe)", "older a.exe");
  EXPECT_EQ(error_of(stage(copy.installation, new_release())),
            "the files of the last update are not cleared away yet");
  EXPECT_EQ(error_of(swap_in(copy.installation)),
            "the files of the last update are not cleared away yet");
  EXPECT_EQ(copy.snapshot(), OLD_FILES);
}

// The updater runs with the program's rights, which may be an administrator's. Nor is one started
// for a staging without a list of its files, whatever they are: the updater would take them all.
TEST(Stage, StartsNoUpdaterButTheVerifiedProgram) {
  const std::pair<StagedBy, std::string_view> cases[] = {{StagedBy::ThisCopy, "new a.exf"},
                                                         {StagedBy::OlderCopy, "new a.exe"}};
  for (const auto& [staged_by, updater] : cases) {
    const OldCopy copy(staged_by);
    copy.dir.write(R"(copy\.update\staged\updater-a.exe)", updater);
    const UpdateClient client = ok(copy.updater.update_manager(CHECK_TIMEOUT));
    const Release release{.version = ok(SemanticVersion::parse("0.3.0"))};
    EXPECT_EQ(
        error_of(client.apply_after_exit(release, Restart::No)),
        "release 0.3.0 does not start: the staged updater is not the program that was verified");
    EXPECT_FALSE(is_staged(copy.installation));
    EXPECT_EQ(copy.snapshot(), OLD_FILES);
  }
}

}  // namespace
}  // namespace ruze::app::updater
