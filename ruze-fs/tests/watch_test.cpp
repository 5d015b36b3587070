/*
 * Checks the watcher at three levels. The `WatchBatch` and `WatchChange` tests call `PendingSet`
 * and `apply` directly, with made-up notifications over real files. `ScriptedWatch` runs
 * `watch_root` on a thread of its own, where the test plays the operating system through channels
 * and flags and moves a manual clock. The `Watch` tests use the real system and compare the index
 * with the disk, or make a callback throw.
 */
#include "ruze-fs/watch/watch.h"

#include <gmock/gmock.h>

#include "ruze-base/channel.h"
#include "ruze-fs/tests/watched_index.h"
#include "ruze-fs/watch/pending.h"
#include "ruze-platform/directory.h"
#include "ruze-platform/file.h"
#include "tests/support/files.h"
#include "tests/support/log_capture.h"
#include "tests/support/manual_clock.h"

namespace ruze::fs::test {
namespace {

using namespace std::chrono_literals;
using enum platform::FileAction;
using platform::Notifications;
using ruze::test::TempDir;
using testing::ElementsAre;

// "+upserted", "-removed", "overflow" and "relist folder".
Lines describe(const std::vector<FsChange>& batch, const TempDir& temp) {
  // Paths are shown relative to the temporary folder. The root itself becomes an empty string, and
  // the `min` keeps `substr` from throwing when a path is no longer than the root's, as an empty
  // one is.
  Lines lines;
  for (const auto& [kind, path, meta] : batch) {
    const std::string relative = path.substr(std::min(path.size(), temp.path().size() + 1));
    switch (kind) {
      case FsChange::Kind::Upsert:
        lines.push_back('+' + relative);
        break;
      case FsChange::Kind::Remove:
        lines.push_back('-' + relative);
        break;
      case FsChange::Kind::Overflow:
        lines.push_back("overflow");
        break;
      case FsChange::Kind::Relist:
        lines.push_back("relist " + relative);
        break;
    }
  }
  return lines;
}

TEST(WatchBatch, SaysWhatIsNowAtEveryNotifiedPath) {
  const TempDir temp;
  temp.write("File");
  temp.write(R"(Dir\sub\deep)");
  // An added or renamed folder may have replaced another of the same name, so it is removed with
  // all that the index has below it, then put back, parents before children. A folder that was
  // only modified gives just `+Dir`.
  const Lines whole_dir = {"-Dir", "+Dir", R"(+Dir\sub)", R"(+Dir\sub\deep)"};
  const std::pair<std::vector<platform::Notification>, Lines> cases[] = {
      {{{Added, "File"}, {Modified, "Dir"}, {Modified, "File"}}, {"+File", "+Dir"}},
      {{{Added, "gone"}, {Removed, "gone"}, {Modified, R"(File\x)"}}, {"-gone", R"(-File\x)"}},
      {{{Added, "Dir"}}, whole_dir},
      {{{RenamedFrom, "Dir"}}, whole_dir},  // replaced, which the next span will tell
      {{{Modified, std::string("not\0a name", 10)}}, {}},
  };
  // One set serves all cases, so each `take_batch` must also leave it empty, or changes would show
  // up in the next case.
  watch::PendingSet pending;
  // Copied, not bound by reference, because the names are turned into full paths in place.
  for (auto [notifications, expected] : cases) {
    for (auto& [action, path] : notifications) path = temp / path;
    pending.fold({notifications});
    EXPECT_EQ(describe(pending.take_batch(StopFlag()), temp), expected);
  }
}

// Where letter case matters, `Twin` and `twin` are two files; where it does not, as under Wine,
// they are one, and the spelling examined last is the one that the index keeps.
TEST(WatchBatch, ExaminesEverySpellingOfAPathAndTheOneThatAppearedLastAtTheEnd) {
  const TempDir temp;
  temp.write("File");
  temp.write(R"(Dir\sub\deep)");
  temp.write("Twin");
  temp.write("twin");
  // Asks the disk and not the platform: `FILE` is found only where it means the same file as
  // `File`.
  const bool case_matters = !platform::exists(temp / "FILE");
  const auto then = [](Lines first, const Lines& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
  };
  const Lines whole_dir = {"-Dir", "+Dir", R"(+Dir\sub)", R"(+Dir\sub\deep)"};
  // In the fourth case `File` is notified first but is also the name that appeared last, so it
  // comes after `FILE`. Where case does not matter, the disk has a file under both spellings: each
  // is removed and added, and the last upsert leaves `File` in the index.
  const struct {
    std::vector<platform::Notification> notifications;
    Lines where_case_matters, elsewhere;
  } cases[] = {
      {{{Modified, "Twin"}, {Modified, "twin"}}, {"+Twin", "+twin"}, {"+Twin", "+twin"}},
      {{{Modified, "FILE"}, {Modified, "File"}}, {"-FILE", "+File"}, {"+FILE", "+File"}},
      {{{RenamedFrom, "file"}, {RenamedTo, "File"}},
       {"-file", "+File"},
       {"-file", "+file", "+File"}},
      {{{RenamedFrom, "File"}, {RenamedTo, "FILE"}, {RenamedFrom, "FILE"}, {RenamedTo, "File"}},
       {"-FILE", "-File", "+File"},
       {"-FILE", "+FILE", "-File", "+File"}},
      {{{Modified, R"(dir\sub)"}, {RenamedFrom, "dir"}, {RenamedTo, "Dir"}},
       then({R"(-dir\sub)", "-dir"}, whole_dir),
       then({R"(+dir\sub)", "-dir", "+dir", R"(+dir\sub)", R"(+dir\sub\deep)"}, whole_dir)},
  };
  watch::PendingSet pending;
  for (auto [notifications, where_case_matters, elsewhere] : cases) {
    for (auto& [action, path] : notifications) path = temp / path;
    pending.fold({notifications});
    EXPECT_EQ(describe(pending.take_batch(StopFlag()), temp),
              case_matters ? where_case_matters : elsewhere);
  }
}

// Windows may report a change under a file's short name. Neither the removal of a file that it
// names so may leave the entry behind, nor its addition index the file twice. Where no short name
// can be resolved, as in these folders, the folder that holds the name is listed again.
TEST(WatchBatch, NeverTakesAShortNameForAFileOfItsOwn) {
  const TempDir temp;
  temp.write(R"(Long file name.txt)");
  temp.write(R"(Sub folder\Removed report.txt)");
  temp.write(R"(Sub folder\Kept.txt)");
  // Walked before the folder changes, so that the index still holds the removed file and lacks the
  // added one.
  core::Index index = walked(temp.path());
  ok(platform::remove_file(temp / R"(Sub folder\Removed report.txt)"));
  temp.write(R"(Sub folder\Added later.txt)");

  watch::PendingSet pending;
  pending.fold({{{Added, temp / "LONGFI~1.TXT"},
                 {Removed, temp / R"(SUBFOL~1\REMOVE~1.TXT)"},
                 {Added, temp / R"(Sub folder\ADDEDL~1.TXT)"}}});
  const std::vector<FsChange> batch = pending.take_batch(StopFlag());
  // Three notifications give two listings, each after an upsert of its folder. The root's relative
  // path is empty, hence `+` and `relist ` with nothing behind them. None of the changes carries a
  // name with `~1`.
  EXPECT_THAT(describe(batch, temp),
              ElementsAre("+", "relist ", "+Sub folder", "relist Sub folder"));
  for (const FsChange& change : batch) apply(index, change);
  EXPECT_EQ(listing(index), listing(walked(temp.path())));
}

// Listing a folder may take long, so it is not done while a change is applied under the index's
// lock: the change waits, changing nothing, until the caller has the folder read. What counts is
// the folder as it is then.
TEST(WatchChange, ThatNeedsAFolderListedWaitsUntilTheCallerHasItRead) {
  // The index knows only the spelling `Pod\a`, while the removal names `pod\a`. Whether both mean
  // the same entry can be told only from what the folder holds on disk.
  for (const bool pod_leaves : {false, true}) {
    const TempDir temp;
    temp.write(R"(Pod\a)");
    const bool case_matters = !platform::exists(temp / "POD");
    core::VolumeBuilder builder(temp.path(), core::VolumeKind::Walk);
    builder.push(16, core::ROOT_KEY, "Pod", {.is_dir = true});
    builder.push(17, 16, "a", {});
    core::Index index;
    index.commit_volume(std::move(builder));

    FolderListings listings;
    const FsChange removal{FsChange::Kind::Remove, temp / R"(pod\a)"};
    // The first attempt only notes the folder that it needs, and the entry must still be found
    // afterwards.
    EXPECT_FALSE(apply(index, removal, listings).removed);
    EXPECT_TRUE(listings.has_noted());
    EXPECT_TRUE(index.lookup_path(temp / R"(Pod\a)"));
    // Done between noting and reading, so a listing that showed the folder as it was when noted
    // would wrongly keep the entry.
    if (pod_leaves) ok(platform::remove_tree(temp / "Pod"));

    listings.read_noted();
    EXPECT_FALSE(listings.has_noted());
    // The same change is applied again, now with the listing at hand, and must not ask for
    // another.
    const auto removed = apply(index, removal, listings).removed;
    EXPECT_FALSE(listings.has_noted());
    // Where the twin that changed is not the indexed one, that one stays while it is listed.
    EXPECT_EQ(removed ? removed->path : "", pod_leaves || !case_matters ? temp / R"(Pod\a)" : "");
  }
}

TEST(Watch, KeepsAnIndexEqualToTheFolder) {
  const TempDir temp, outside;
  for (const char* file : {"report", "grows", "goes", R"(Dir\old)", R"(Pod\a)", R"(pod\b)"}) {
    temp.write(file);
  }
  const bool case_matters = !platform::exists(temp / "REPORT");
  // Prepared outside the root, so that it arrives by a single rename. What lies below it has no
  // change of its own and must be found by listing the folder.
  outside.write(R"(arrives\sub\new)");
  // The constructor returns after the first walk, so everything below reaches the index through
  // the watcher alone.
  WatchedIndex watched(temp.path());

  temp.write("naujas ąčę 😀", "1");
  temp.write("grows", "1234");
  ok(platform::remove_file(temp / "goes"));
  ok(platform::rename(temp / "report", temp / "REPORT"));
  // One folder leaves and another takes its name at once: `Dir\old` must go from the index and
  // `Dir\sub\new` must come in.
  ok(platform::rename(temp / "Dir", outside / "left"));
  ok(platform::rename(outside / "arrives", temp / "Dir"));
  // Into two folders where letter case matters, else into one.
  temp.write(R"(Pod\a)", "12");
  temp.write(R"(pod\b)", "123");
  temp.write(R"(pod\c)");
  // Elsewhere this would be the file `REPORT` again and not a second one.
  if (case_matters) temp.write("Report");
  watched.expect_to_catch_up();
}

// The watcher over a system that the test plays, with time standing still.
class ScriptedWatch : public testing::Test {
 protected:
  class Watch : public platform::ChangeWatch {
   public:
    explicit Watch(ScriptedWatch& test) : test_(test) {}
    Result<> request(const StopFlag& /*stop*/) override {
      if (test_.refuses_requests) return fail("refused");
      return {};
    }
    void cover(const platform::Folder& /*folder*/) override {}
    Result<Notifications> wait(std::chrono::milliseconds timeout) override {
      // A timeout gives empty notifications, which is no error. A failure that the test has sent
      // is returned as the failure of the wait.
      return test_.answers.receive_for(timeout).value_or(Notifications());
    }

   private:
    ScriptedWatch& test_;
  };

  // Runs before any member is destroyed, so the watcher is told to stop while all that it uses
  // still exists.
  ~ScriptedWatch() override { stop.request(); }

  Result<std::unique_ptr<platform::ChangeWatch>> open() {
    // Read before the attempt is counted. Otherwise a test could see the third attempt, set the
    // flag for the next one and thereby change the outcome of the third.
    const bool is_there = root_is_there;
    ++attempts;
    if (!is_there) return fail("missing");
    return std::make_unique<Watch>(*this);
  }

  // Blocks for as long as the root is watched. Everything that the callbacks hear goes into
  // channels and counters, which the test reads from its own thread.
  void run() {
    watch::watch_root(
        {temp.path()}, stop, [&](const auto& batch) { batches.send(describe(batch, temp)); },
        [&] { ++signals; }, folders,
        [&](const std::optional<std::string>& refusal) {
          // The callback gets no text when the root is watched after a refusal.
          refusals.send(refusal.value_or("watched"));
        },
        [&](std::string_view /*root*/) { return open(); }, clock);
  }

  // The signal comes even if the root is missing or refused, so tests may set those flags before
  // the start.
  void start() {
    thread = ok(platform::Thread::spawn("", [this] { run(); }));
    ASSERT_TRUE(eventually([&] { return signals == 1; }));
  }

  // The clock moves by 100 ms before each look at the condition, since spans and retries that are
  // timed by it would otherwise never end.
  bool time_passes_until(const std::function<bool()>& condition) {
    return eventually([&] { return clock.advance(100ms), condition(); });
  }

  // `try_receive` takes the batch out of the channel, so the condition also stores it. If none
  // comes, the failure is recorded and an empty batch returned, and the caller's own comparison
  // fails too.
  Lines next_batch() {
    std::optional<Lines> batch;
    EXPECT_TRUE(time_passes_until([&] { return (batch = batches.try_receive()).has_value(); }));
    return batch.value_or(Lines());
  }

  std::string warning(std::string_view text) const {
    return fmt::format("WARN [ruze_fs::watch::os] watch {}: {}", temp.path(), text);
  }
  std::string watched_again() const {
    return fmt::format("INFO [ruze_fs::watch::os] watch {}: watched again", temp.path());
  }

  // Empties the channel, so a second call gives only what was heard since the first.
  Lines refusals_heard() {
    Lines heard;
    while (auto refusal = refusals.try_receive()) heard.push_back(*refusal);
    return heard;
  }

  const TempDir temp;
  const ruze::test::LogCapture log;
  ruze::test::ManualClock clock;
  const StopFlag stop;
  watch::FolderCover folders;
  // Atomic because the test and the watcher use them from different threads.
  std::atomic<bool> root_is_there = true, refuses_requests = false;
  std::atomic<int> attempts = 0, signals = 0;
  Channel<Result<Notifications>> answers;
  Channel<Lines> batches;
  Channel<std::string> refusals;
  // Declared last and therefore destroyed first, before the channels, flags and clock that its
  // function uses.
  std::optional<platform::Thread> thread;
};

TEST_F(ScriptedWatch, LostNotificationsPutAnOverflowFirst) {
  start();
  // The `true` says that notifications were lost. Names are given relative to the root here; the
  // batch has full paths, which `describe` shortens again.
  answers.send(Notifications{{{Removed, "a"}}, true});
  EXPECT_THAT(next_batch(), ElementsAre("overflow", "-a"));
  answers.send(Notifications{{{Removed, "b"}}});
  EXPECT_THAT(next_batch(), ElementsAre("-b"));
  // Lost notifications alone do not make the watcher open the root anew.
  EXPECT_EQ(attempts, 1);
}

TEST_F(ScriptedWatch, AMissingRootIsWarnedOfOnceAndTriedUntilItReturns) {
  root_is_there = false;
  start();
  ASSERT_TRUE(time_passes_until([&] { return attempts >= 3; }));
  EXPECT_FALSE(batches.try_receive());
  root_is_there = true;
  // What happened while the root was away is unknown, so its return is told as an overflow, though
  // no notification was lost.
  EXPECT_THAT(next_batch(), ElementsAre("overflow"));

  // Gone while watched, and back: told of, but no warning.
  root_is_there = false;
  answers.send(fail("the watch broke"));
  ASSERT_TRUE(time_passes_until([&] { return attempts >= 5; }));
  root_is_there = true;
  EXPECT_THAT(next_batch(), ElementsAre("overflow"));
  EXPECT_THAT(log.lines(), ElementsAre(warning("missing"), watched_again(), watched_again()));
  EXPECT_THAT(refusals_heard(), ElementsAre("missing", "watched", "missing", "watched"));
  // The signal belongs to the start of the call and is not repeated when the root is opened again.
  EXPECT_EQ(signals, 1);
}

// As on a file system without change notification: one walk, and none more while it stays so. The
// user hears of it once, and again only when the reason changes.
TEST_F(ScriptedWatch, ARefusedRequestIsWarnedOfWhenItBeginsOrChangesAndLosesNothing) {
  refuses_requests = true;
  start();
  ASSERT_TRUE(time_passes_until([&] { return attempts >= 3; }));
  root_is_there = false;
  ASSERT_TRUE(time_passes_until([&] { return attempts >= 5; }));
  root_is_there = true;
  ASSERT_TRUE(time_passes_until([&] { return attempts >= 7; }));
  EXPECT_FALSE(batches.try_receive());
  // The missing root in between is not logged, but it ends the first refusal, so the second is
  // warned of anew. The callback hears of all three.
  EXPECT_THAT(log.lines(), ElementsAre(warning("refused"), warning("refused")));
  EXPECT_THAT(refusals_heard(), ElementsAre("refused", "missing", "refused"));

  refuses_requests = false;
  // Changes made during the refusal were never notified, so the first accepted request calls for a
  // new walk.
  EXPECT_THAT(next_batch(), ElementsAre("overflow"));
  answers.send(Notifications{{{Removed, "a"}}});
  EXPECT_THAT(next_batch(), ElementsAre("-a"));
  EXPECT_THAT(refusals_heard(), ElementsAre("watched"));
  EXPECT_EQ(signals, 1);
}

TEST_F(ScriptedWatch, AStopDropsTheOpenSpan) {
  start();
  answers.send(Notifications{{{Removed, "a"}}});
  // Only a later wait can take this second answer, so once both are taken, the wait that got `a`
  // has returned. The clock is never advanced, so the span cannot end by itself.
  answers.send(Notifications());
  answers.close();
  ASSERT_TRUE(eventually([&] { return answers.finished(); }));
  stop.request();
  // Joined before looking, since a batch might otherwise still arrive after the check.
  ok(thread->join());
  EXPECT_FALSE(batches.try_receive());
}

TEST(Watch, APanicOnEitherThreadEndsTheCallAndReleasesWhoeverWaits) {
  int signals = 0;
  // Takes any one argument, and what it returns converts to a `Result`, so the same lambda can be
  // both the sink and the opener.
  const auto panic = [](auto /*argument*/) -> std::unexpected<Error> {
    throw std::range_error("");
  };
  watch::FolderCover folders;
  EXPECT_THROW(watch::watch_root(
                   {"root"}, StopFlag(), panic, [&] { ++signals; }, folders, {}, panic),
               std::range_error);
  // Opening threw, yet the signal was given, or a thread waiting for it would wait forever.
  EXPECT_EQ(signals, 1);

  // Here the real opener is used and the root exists. The file written at the signal leads to a
  // batch, and the sink throws on it. The stop flag is never set, so only the exception can end
  // the call.
  const TempDir temp;
  EXPECT_THROW(watch::watch_root(
                   {temp.path()}, StopFlag(), panic, [&] { temp.write("file"); }, folders),
               std::range_error);
}

}  // namespace
}  // namespace ruze::fs::test
