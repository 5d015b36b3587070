// What Wine's notifications are too weak for: it misses changes below the watched folder.
#include <gmock/gmock.h>
#include <sched.h>
#include <tbb/global_control.h>
#include <unistd.h>

#include <fstream>

#include "ruze-fs/tests/linux/churn.h"
#include "ruze-fs/tests/watched_index.h"
#include "ruze-platform/environment.h"
#include "ruze-platform/file.h"
#include "ruze-platform/path.h"
#include "ruze-platform/process.h"
#include "tests/support/files.h"
#include "tests/support/log_capture.h"
#include "tests/support/scoped_variable.h"

namespace ruze::fs::test {
namespace {

namespace disk = std::filesystem;
using namespace std::chrono_literals;
using ruze::test::TempDir;

// One random step inside the watched tree, or across its border. Of the rolls, 0 to 2 rename
// inside, 3 moves something out, 4 moves something in, 5 removes, 6 and 7 append to an existing
// file, 8 and 9 append at a vacant path, and 10 or more build a nested folder with a file.
void change_at_random(Churn& inside, Churn& outside) {
  const auto move = [](Churn& from, Churn& to) {
    // An empty path means that there was nothing to pick, and the step is then skipped.
    const disk::path source = from.existing(), target = to.vacant(source);
    if (!source.empty() && !target.empty()) disk::rename(source, target);
  };
  const unsigned dice = inside.roll(12);
  if (dice < 3) return move(inside, inside);
  if (dice == 3) return move(inside, outside);
  if (dice == 4) return move(outside, inside);
  const disk::path path = dice < 8 ? inside.existing() : inside.vacant();
  if (path.empty()) return;
  if (dice == 5) {
    disk::remove_all(path);
  } else if (dice >= 10) {
    disk::create_directories(path / "a/b");
    inside.append(path / "a/b/c");
  } else if (!is_directory(path)) {
    inside.append(path);
  }
}

TEST(LinuxWatch, RandomChurnEndsEqualToAFreshWalk) {
  const TempDir temp, elsewhere;
  Churn inside(temp.native(), 1), outside(elsewhere.native(), 2);
  // The watch opens on a tree that already has some history, so the first walk has something to
  // list.
  for (int step = 0; step < 50; ++step) change_at_random(inside, outside);
  WatchedIndex watched(temp.path());
  // Stops at the first round that fails, so that later rounds do not bury its output.
  for (int round = 0; round < 4 && !HasFailure(); ++round) {
    // On through two batches, so that the watcher looks at paths while they change.
    const int enough = watched.batches() + 2;
    // Each poll makes one more change, so changes go on for as long as the batches take to arrive.
    ASSERT_TRUE(eventually([&] {
      change_at_random(inside, outside);
      return watched.batches() >= enough;
    }));
    // The churn has stopped by here; comparing while it ran would chase a moving tree.
    watched.expect_to_catch_up();
  }
}

// On one thread a folder is listed to its end before any folder below it is reached, so what
// changes on reaching `reached` changes where only the watch can see it.
TEST(LinuxWatch, SeesWhatChangesDuringTheWalkInFoldersThatItListedAlready) {
  const tbb::global_control one_thread(tbb::global_control::max_allowed_parallelism, 1);
  const TempDir temp;
  for (const char* file :
       {R"(listed\reached\file)", R"(listed\grows)", R"(listed\goes)", R"(listed\moves\file)"}) {
    temp.write(file);
  }
  const std::string reached = temp / R"(listed\reached)";
  // Runs during the walk and acts on one folder alone. It covers a file that grows, one that goes,
  // a new folder with another inside it, and a folder moved from a listed place into `reached`,
  // where the walk and the watch may both meet it.
  WatchedIndex watched(temp.path(), [&](std::string_view path, const platform::Folder&) {
    if (path != reached) return;
    temp.write(R"(listed\grows)", "longer");
    ok(platform::remove_file(temp / R"(listed\goes)"));
    temp.write(R"(listed\new\deeper\file)");
    ok(platform::rename(temp / R"(listed\moves)", reached + R"(\moved)"));
    temp.write(R"(listed\reached\before its listing)");
  });
  watched.expect_to_catch_up();
}

TEST(LinuxWatch, DoesNotGoThroughANewLink) {
  const TempDir temp, elsewhere;
  elsewhere.write("file");
  WatchedIndex watched(temp.path());
  // Made after the watch has begun, so the link arrives as a change and not through the first
  // walk.
  disk::create_directory_symlink(elsewhere.native(), temp.native() + "/link");
  watched.expect_to_catch_up();
}

// Set for the second process: the tree that it watches with few watches to spare.
constexpr char SCARCE_WATCHES_TREE[] = "DUVORO_TEST_SCARCE_WATCHES_TREE";
// The test makes three times as many folders, 30, so at least 20 of them must go without a watch.
constexpr int WATCH_LIMIT = 10;
// An exit code apart from the 0 and 1 that report the result of the checks.
constexpr int CANNOT_LIMIT = 77;

// In a user namespace of its own, whose limit holds for this process alone. Needs a process of one
// thread.
bool limit_watches(int most) {
  // The flush makes the kernel answer now, so a refused write shows in the stream's state.
  const auto write = [](const char* file, const std::string& text) {
    return static_cast<bool>(std::ofstream(file) << text << std::flush);
  };
  // Both ids are read before `unshare`: in the new namespace they have no mapping until the maps
  // are written.
  const uid_t user = getuid();
  const gid_t group = getgid();
  // The order matters: without privileges, the kernel takes a `gid_map` only after `setgroups` is
  // denied.
  return unshare(CLONE_NEWUSER) == 0 && write("/proc/self/setgroups", "deny") &&
         write("/proc/self/uid_map", fmt::format("0 {} 1", user)) &&
         write("/proc/self/gid_map", fmt::format("0 {} 1", group)) &&
         write("/proc/sys/user/max_inotify_watches", std::to_string(most));
}

// Ends the process, which has no use for the rest of the tests.
[[noreturn]] void watch_with_few_watches(const std::string& tree) {
  // Comes first, while the process still has a single thread.
  if (!limit_watches(WATCH_LIMIT)) std::_Exit(CANNOT_LIMIT);
  const ruze::test::LogCapture log;
  {
    // The inner block destroys the index before the log is read, so nothing that it logs can come
    // after the count.
    WatchedIndex watched(tree);
    watched.expect_to_catch_up();
    ok(platform::write_file(platform::join_path(tree, "new"), ""));
    watched.expect_to_catch_up();
  }
  EXPECT_EQ(std::ranges::count_if(
                log.lines(),
                [](const std::string& line) { return line.contains("out of inotify watches"); }),
            1);
  // The exit code is all that the parent learns; `_Exit` skips destructors and the test
  // framework's own ending.
  std::_Exit(testing::Test::HasFailure() ? 1 : 0);
}

TEST(LinuxWatchLimit, FoldersBeyondItAreWarnedOfOnceAndTheRestIsWatched) {
  // The same test runs in both processes. The variable is set only for the child, which never
  // returns from this branch.
  if (const auto tree = platform::environment_variable(SCARCE_WATCHES_TREE)) {
    watch_with_few_watches(*tree);
  }
  const TempDir temp;
  for (int folder = 0; folder < 3 * WATCH_LIMIT; ++folder) {
    temp.write(fmt::format(R"({}\file)", folder));
  }
  const ruze::test::ScopedVariable tree(SCARCE_WATCHES_TREE, temp.path());
  auto child = ok(
      platform::Process::spawn(ruze::test::this_program(), {"--gtest_filter=LinuxWatchLimit.*"}));
  const int code = ok(child.wait());
  if (code == CANNOT_LIMIT) GTEST_SKIP() << "this system lets no process lower its watch limit";
  EXPECT_EQ(code, 0);
}

// Members are made in this order, so the folder exists before its watch opens and outlives it.
class Inotify : public testing::Test {
 protected:
  // Requested before the test body runs, so that its first change is already watched.
  Inotify() { ok(watch->request(StopFlag())); }

  const TempDir temp;
  const std::unique_ptr<platform::ChangeWatch> watch = ok(platform::open_change_watch(temp.path()));
};

TEST_F(Inotify, TellsOfAFullQueueAndThenWatchesTheFoldersThatItMissed) {
  int queue_size = 0;
  std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> queue_size;
  std::ofstream files[] = {std::ofstream(temp.native() + "/a"),
                           std::ofstream(temp.native() + "/b")};
  // One event more than the queue holds. The files take turns because inotify merges an event with
  // an identical one just before it.
  for (int event = 0; event <= queue_size; ++event) files[event % 2] << '\n' << std::flush;
  // Made while the queue is full, so no event tells of this folder.
  temp.write(R"(missed\early)");
  ASSERT_TRUE(eventually([&] { return ok(watch->wait(0ms)).lost; }));

  // Can be reported only if the folder got its watch after the loss.
  temp.write(R"(missed\late)");
  EXPECT_EQ(ok(watch->wait(60s)).received.at(0).path, R"(missed\late)");
}

TEST_F(Inotify, FailsWhenTheRootGoes) {
  disk::remove(temp.native());
  EXPECT_TRUE(eventually([&] { return !watch->wait(0ms); }));
}

}  // namespace
}  // namespace ruze::fs::test
