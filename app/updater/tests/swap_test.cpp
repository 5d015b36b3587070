#include "app/updater/client/swap.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "app/updater/client/sha256.h"
#include "app/updater/client/updater_process.h"
#include "app/updater/tests/old_copy.h"
#include "app/updater/tests/swap_faults.h"
#include "ruze-platform/process.h"
#include "tests/support/expect.h"
#include "tests/support/manual_clock.h"

namespace ruze::app::updater {
namespace {

using test::ok;

// Whether the new release's program has the same bytes as the old one's, as a release that changes
// other files alone has.
enum class Program { Changed, Same };

// 0.2.0 as a release that lists its files, one of which 0.3.0 no longer has, beside the user's
// settings.json, which no release names.
struct ListedCopy : OldCopy {
  explicit ListedCopy(Program new_program = Program::Changed) {
    if (new_program == Program::Same) dir.write(R"(copy\a.exe)", "new a.exe");
    dir.write(R"(copy\gone\gone.dll)", "old gone.dll");
    std::map<std::string, FileDigest> listed;
    for (const std::string_view path : {"a.exe", "b.txt", "sub/c.txt", "gone/gone.dll"}) {
      const std::string content = ok(platform::read_file(installation.path(path)));
      listed[std::string(path)] = {content.size(), sha256_hex(content)};
    }
    const std::string listed_manifest = with_files(OLD_MANIFEST, listed);
    dir.write(R"(copy\release.json)", listed_manifest);
    installation.manifest = ok(parse_manifest(listed_manifest));
    ok(platform::make_executable(program()));
  }

  std::string program() const { return dir / R"(copy\a.exe)"; }

  // Its files as release_of gives them. An empty folder is none of them.
  Snapshot release() const {
    Snapshot files = release_of(snapshot());
    const auto holds_a_file = [&](const std::string& folder) {
      return std::ranges::any_of(files, [&](const auto& entry) {
        return entry.second != "/" && entry.first.starts_with(folder + '/');
      });
    };
    std::erase_if(files, [&](const auto& entry) {
      return entry.second == "/" && !holds_a_file(entry.first);
    });
    return files;
  }
};

// The listed copy before the update, the file that the new release drops included.
const Snapshot OLD_LISTED_RELEASE = {{"a.exe", "old a.exe"},
                                     {"b.txt", "old b.txt"},
                                     {"gone", "/"},
                                     {"gone/gone.dll", "old gone.dll"},
                                     {"release.json", "0.2.0"},
                                     {"settings.json", "old settings.json"},
                                     {"sub", "/"},
                                     {"sub/c.txt", "old sub\\c.txt"}};

Snapshot old_release(Program program) {
  Snapshot files = OLD_LISTED_RELEASE;
  if (program == Program::Same) files["a.exe"] = "new a.exe";
  return files;
}

// The old program or the new one, whole, and a file that may be started.
void expect_program(const ListedCopy& copy, const std::string& trial) {
  EXPECT_THAT(copy.dir.read(R"(copy\a.exe)"), testing::AnyOf("old a.exe", "new a.exe")) << trial;
  const std::string native = ok(platform::native_path(copy.program()));
  const auto permissions = std::filesystem::status(std::u8string(native.begin(), native.end()));
  EXPECT_NE(permissions.permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::none)
      << trial;
}

// A start of the program that is in place, as Windows runs it, killed at a step or whole. Gives
// whether it was killed before its end.
bool start(const ListedCopy& copy, const std::optional<size_t>& killed_at) {
  const test::ManualClock no_waiting;
  const RunningProgram running(real_swap_files(), copy.program());
  if (!killed_at) {
    ok(tidy_up_at_start(copy.program(), running, no_waiting));
    return false;
  }
  const FaultyFiles files(running, *killed_at, Cut::Kill);
  (void)tidy_up_at_start(copy.program(), files, no_waiting);
  return files.reached();
}

// Where one trial cuts things off: the swap fails at a step or is killed there, a failed swap's
// putting back may be killed in its turn, and the next start may be killed at a step of its own.
struct Cuts {
  Program program;
  Cut cut;
  size_t at;
  size_t undo_killed_at;  // counted from the swap's first step
  size_t start_killed_at;

  std::string text() const {
    return fmt::format("{}swap {} at {}, undoing killed at {}, start killed at {}",
                       program == Program::Same ? "same program, " : "",
                       cut == Cut::Kill ? "killed" : "failed", at, undo_killed_at, start_killed_at);
  }
};

// Which of the cuts came before the end of what they cut.
struct Reached {
  bool swap = false, undo = false, start = false;
};

// After every step the program is there and starts, and the start after the cut-off one leaves the
// copy wholly one release, the file that the new one dropped included: the new one once its
// program had moved in, and else the old one with the new still staged whole.
Reached run_trial(const Cuts& cuts) {
  const test::ManualClock no_waiting;
  const std::string trial = cuts.text();
  const ListedCopy copy(cuts.program);
  const FaultyFiles files(real_swap_files(), cuts.at, cuts.cut, cuts.undo_killed_at);
  const Result<> swapped = swap_in(copy.installation, files, no_waiting);
  Reached reached{.swap = files.reached(), .undo = files.killed()};
  // A folder that could not be removed once it was empty stops nothing.
  if (swapped) {
    EXPECT_EQ(copy.release(), NEW_RELEASE) << trial;
    EXPECT_FALSE(start(copy, std::nullopt)) << trial;
    EXPECT_FALSE(copy.dir.has(R"(copy\.update\staged)")) << trial;
    EXPECT_FALSE(copy.dir.has(R"(copy\.update\replaced)")) << trial;
    return reached;
  }
  expect_program(copy, trial);
  const bool past_its_program = !copy.dir.has(R"(copy\.update\staged\files\a.exe)") &&
                                copy.dir.read(R"(copy\a.exe)") == "new a.exe";

  reached.start = start(copy, cuts.start_killed_at);
  expect_program(copy, trial);
  EXPECT_FALSE(start(copy, std::nullopt)) << trial;
  expect_program(copy, trial);

  EXPECT_EQ(copy.release(), past_its_program ? NEW_RELEASE : old_release(cuts.program)) << trial;
  EXPECT_FALSE(copy.dir.has(R"(copy\.update\replaced)")) << trial;
  if (past_its_program) {
    EXPECT_FALSE(copy.dir.has(R"(copy\.update\staged)")) << trial;
  } else {
    ok(swap_in(copy.installation, real_swap_files(), no_waiting));
    EXPECT_EQ(copy.release(), NEW_RELEASE) << trial;
  }
  return reached;
}

// The swap fails at each of its steps, and its putting back is killed at each of its own; or the
// swap is killed at each step. Then the next start is killed at each of its steps (after a killed
// putting back, at its first only), and the start after it runs whole.
TEST(Swap, LeavesOneWholeReleaseThatStartsWhereverItAndItsUndoingStop) {
  for (const auto& [program, cut] : {std::pair{Program::Changed, Cut::Failure},
                                     {Program::Changed, Cut::Kill},
                                     {Program::Same, Cut::Kill}}) {
    size_t at = 0;
    for (Reached reached{.swap = true}; reached.swap; ++at) {
      ASSERT_LT(at, 100u);
      // After a failure its putting back is killed at each of its steps in turn; a killed swap has
      // nothing left to kill.
      for (size_t undo_killed_at = cut == Cut::Kill ? SIZE_MAX : at + 1;; ++undo_killed_at) {
        ASSERT_LT(cut == Cut::Kill ? 0 : undo_killed_at - at, 100u);
        for (size_t start_killed_at = 0;; ++start_killed_at) {
          ASSERT_LT(start_killed_at, 100u);
          reached = run_trial({program, cut, at, undo_killed_at, start_killed_at});
          if (!reached.swap || !reached.start || reached.undo) break;
        }
        if (!reached.swap || !reached.undo) break;
      }
    }
    // The dropped file and each new one aside and in, the program, and the manifest last.
    EXPECT_GE(at, 12u);
  }
}

// Another instance of the old program still runs, from a file that Windows lets nobody replace:
// the new program comes in all the same, and once the other instance has ended, the new one's
// start clears away the old file.
TEST(Swap, ReplacesAProgramThatAnotherInstanceRuns) {
  const ListedCopy copy;
  const test::ManualClock no_waiting;
  {
    const RunningProgram other_instance(real_swap_files(), copy.program());
    ok(swap_in(copy.installation, other_instance, no_waiting));
  }
  EXPECT_EQ(copy.release(), NEW_RELEASE);
  ok(tidy_up_at_start(copy.program(), real_swap_files(), no_waiting));
  EXPECT_FALSE(copy.dir.has(R"(copy\.update\replaced)"));
  EXPECT_FALSE(copy.dir.has(R"(copy\.update\discarded)"));
}

// Puts somebody else's file in the place of one staged file once that has been checked, as
// whoever may write to the updater's folder could, just before it moves.
class SwappingFiles : public PassingFiles {
 public:
  SwappingFiles(std::string staged, std::string foreign)
      : PassingFiles(real_swap_files()), staged_(std::move(staged)), foreign_(std::move(foreign)) {}

  Result<std::unique_ptr<HeldFile>> hold(std::string_view path) const override {
    std::unique_ptr<HeldFile> file = TRY(inner_.hold(path));
    if (path != staged_) return file;
    // Windows refuses it: the held file may be neither replaced nor renamed.
    const auto swap_first = [this](std::string_view) -> Result<> {
      (void)inner_.rename(foreign_, staged_);
      return {};
    };
    return std::make_unique<GuardedHeldFile<decltype(swap_first)>>(std::move(file), swap_first);
  }

 private:
  std::string staged_, foreign_;
};

// What moves is what was checked: the copy is one release whichever staged file is swapped after
// its check, and never holds the other file.
TEST(Swap, MovesInOnlyTheFilesThatWereChecked) {
  for (const std::string_view staged : {R"(files\b.txt)", R"(files\a.exe)", "release.json"}) {
    const ListedCopy copy;
    const std::string foreign = copy.dir.write(R"(elsewhere\file)", "somebody's");
    const SwappingFiles files(copy.dir / fmt::format(R"(copy\.update\staged\{})", staged), foreign);
    const test::ManualClock no_waiting;
    const Result<> swapped = swap_in(copy.installation, files, no_waiting);
    const Snapshot release = copy.release();
    EXPECT_EQ(release, swapped ? NEW_RELEASE : OLD_LISTED_RELEASE) << staged;
    EXPECT_FALSE(std::ranges::any_of(release, [](const auto& file) {
      return file.second == "somebody's";
    })) << staged;
    expect_program(copy, std::string(staged));
  }
}

}  // namespace
}  // namespace ruze::app::updater
