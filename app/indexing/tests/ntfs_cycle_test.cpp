#include "app/indexing/ntfs_cycle.h"

#include "app/indexing/journal_pos.h"
#include "app/indexing/tests/fixture.h"
#include "app/indexing/volume_notices.h"
#include "ruze-platform/os_error.h"
#include "ruze-platform/volume_notice.h"

namespace ruze::app {
namespace {

using core::VolumeKind;
using fs::JournalPos;

constexpr JournalPos SCANNED{7, 100};

std::vector<fs::UsnChange> created(uint64_t key, std::string name) {
  return {{fs::UsnChange::Kind::Upsert, key, core::ROOT_KEY, std::move(name)}};
}

class NtfsCycle : public WorkerFixture {
 protected:
  void save_volume(VolumeKind kind, const std::string& state_text) {
    test::ok(commit_scan(*IndexChange(*state), {R"(D:\)", kind}, state_text));
  }
  std::string stored_position() const { return *state->index.read()->volume(0)->state; }
  NtfsEnd run() { return test::ok(run_ntfs_cycles(job_for(R"(D:\)"), drive)); }

  NtfsDrive drive{.scan = [](core::VolumeBuilder& builder, const fs::mft::Progress& progress) {
    builder.push(20, core::ROOT_KEY, "scanned", {});
    progress(1, 4);
    return SCANNED;
  }};
};

TEST(JournalPosText, OnlyTheTwoNumbersMakeAPosition) {
  EXPECT_EQ(journal_pos_to_json({UINT64_MAX, -3}),
            R"({"journal_id":18446744073709551615,"next_usn":-3})");
  for (const char* text : {R"({"journal_id":7,"next_usn":-3})", "[7, -3]",
                           R"( {"next_usn":-3, "other":[1], "journal_id":7} )"}) {
    EXPECT_EQ(journal_pos_from_json(text), (JournalPos{7, -3})) << text;
  }
  for (const char* text :
       {"", R"({"journal_id":7})", "[7]", "[7,1,2]", "[-7,1]", "[7,1.5]", R"([7,"1"])",
        "[7,9223372036854775808]", "[7,1] x", R"({"journal_id":7,"next_usn":1,"journal_id":7})"}) {
    EXPECT_EQ(journal_pos_from_json(text), std::nullopt) << text;
  }
}

TEST_F(NtfsCycle, OnlyAnNtfsVolumeWithAPositionCatchesUpWithoutAScan) {
  const struct {
    VolumeKind kind;
    std::string state_text;
    JournalPos followed_from;
  } cases[] = {
      {VolumeKind::Ntfs, "[7,40]", {7, 40}},
      {VolumeKind::Ntfs, R"({"journal_id":7})", SCANNED},
      {VolumeKind::Walk, "[7,40]", SCANNED},
  };
  std::optional<JournalPos> followed;
  drive.follow = [&](JournalPos from, auto&&...) { return followed = from, Result<>(); };
  for (const auto& [kind, state_text, followed_from] : cases) {
    save_volume(kind, state_text);
    run();
    EXPECT_EQ(followed, followed_from) << state_text;
    EXPECT_EQ(indexed(R"(D:\scanned)"), followed_from == SCANNED) << state_text;
    EXPECT_EQ(volume().state, VolumeState::Watching);
  }
  EXPECT_EQ(times_logged(R"(D:\: catching up from saved USN position)"), 1);
}

TEST_F(NtfsCycle, ThePositionNeverPassesTheLastBatchApplied) {
  drive.follow = [&](JournalPos, const StopFlag&, const fs::usn::Sink& sink) {
    EXPECT_EQ(stored_position(), journal_pos_to_json(SCANNED));
    sink(created(21, "applied"), {7, 200});
    stop.request();
    sink(created(22, "dropped"), {7, 300});
    return Result<>();
  };
  EXPECT_EQ(run(), NtfsEnd::Stopped);
  EXPECT_TRUE(indexed(R"(D:\applied)"));
  EXPECT_FALSE(indexed(R"(D:\dropped)"));
  EXPECT_EQ(stored_position(), journal_pos_to_json({7, 200}));
}

TEST_F(NtfsCycle, AWorkerStoppedDuringTheScanLeavesNoTrace) {
  drive.scan = [&, scan = drive.scan](auto& builder, const auto& progress) {
    progress(1, 2);
    EXPECT_EQ(volume().progress, 0.5);
    stop.request();
    state->volume_status.lock()->clear();
    return scan(builder, progress);
  };
  EXPECT_EQ(run(), NtfsEnd::Stopped);
  EXPECT_EQ(state->index.read()->generation(), 0);
  EXPECT_THAT(state->status_snapshot().volumes, testing::IsEmpty());
}

TEST_F(NtfsCycle, ThreeFailuresInARowGiveUpButALongCycleStartsTheCountAnew) {
  save_volume(VolumeKind::Ntfs, "[7,40]");
  const std::vector<platform::Duration> lifetimes = {0s, 0s, 600s + 1ms, 600s, 0s};
  size_t cycles = 0;
  drive.follow = [&](auto&&...) -> Result<> {
    clock.advance(lifetimes.at(cycles));
    return fail(Error("gone").context(fmt::format("cycle {}", ++cycles)));
  };
  start_worker([&] { EXPECT_EQ(run(), NtfsEnd::GaveUp); });
  for (const char* failure : {"(1/3): cycle 1: gone", "(2/3): cycle 2: gone",
                              "(1/3): cycle 3: gone", "(2/3): cycle 4: gone"}) {
    const std::string line = fmt::format(R"(D:\: NTFS index cycle failed {})", failure);
    ASSERT_TRUE(test::eventually([&] { return log.contains(line); })) << line;
    pass_exactly(3s);
  }
  join_worker();
  EXPECT_TRUE(log.contains("(3/3): cycle 5: gone"));
  EXPECT_EQ(times_logged(R"(D:\: MFT scanned, 1 records in 0 ms)"), 4);
}

// Windows asked for the drive, or locked or dismounted it, its handles were closed, and then that
// failed or ended: the journal goes on from the last batch applied, with no scan and no failure
// counted.
class LetGoNtfsDrive : public NtfsCycle,
                       public testing::WithParamInterface<
                           std::pair<platform::VolumeNotice, platform::VolumeNotice>> {};

TEST_P(LetGoNtfsDrive, GoesOnFromTheJournalOnceTakenBack) {
  const auto [let_go, taken_back] = GetParam();
  listen_to_volume_notices(*state);
  save_volume(VolumeKind::Ntfs, "[7,40]");
  Guarded<std::vector<JournalPos>> followed;
  drive.follow = [&](JournalPos from, const StopFlag&, const fs::usn::Sink& sink) -> Result<> {
    if (const auto so_far = followed.lock(); so_far->push_back(from), so_far->size() > 1) {
      return stop.request(), Result<>();
    }
    sink(created(21, "before"), {7, 200});
    platform::deliver_volume_notice('D', let_go);
    return fail(platform::os_error(platform::os_code::DeviceRemoved).context("D: journal"));
  };
  start_worker([&] { EXPECT_EQ(run(), NtfsEnd::Stopped); });
  ASSERT_TRUE(reaches(VolumeState::Paused));
  await_sleep();
  platform::deliver_volume_notice('D', taken_back);
  ASSERT_TRUE(test::eventually([&] {
    clock.advance(SLEEP_STEP);
    return followed.lock()->size() == 2;
  }));
  join_worker();
  EXPECT_THAT(*followed.lock(), testing::ElementsAre(JournalPos{7, 40}, JournalPos{7, 200}));
  EXPECT_TRUE(log.contains(R"(D:\: the drive stays; catching up from the journal)"));
  EXPECT_FALSE(log.contains("NTFS index cycle failed"));
  EXPECT_FALSE(log.contains("MFT scanned"));
}

INSTANTIATE_TEST_SUITE_P(RemovalOrLock, LetGoNtfsDrive,
                         testing::Values(std::pair(platform::VolumeNotice::RemovalAsked,
                                                   platform::VolumeNotice::RemovalFailed),
                                         std::pair(platform::VolumeNotice::Locked,
                                                   platform::VolumeNotice::Unlocked)));

// A drive pulled out without a word: its handles were closed as it went, and its worker waits to be
// stopped, neither catching up nor counting a failure.
TEST_F(NtfsCycle, ADriveThatWentIsNotCaughtUpWith) {
  save_volume(VolumeKind::Ntfs, "[7,40]");
  size_t follows = 0;
  drive.follow = [&](auto&&...) -> Result<> {
    ++follows;
    platform::deliver_volume_notice('D', platform::VolumeNotice::Removed);
    return fail(platform::os_error(platform::os_code::DeviceRemoved).context("D: journal"));
  };
  start_worker([&] { EXPECT_EQ(run(), NtfsEnd::Stopped); });
  await_sleep();
  stop_worker();
  EXPECT_EQ(follows, 1);
  EXPECT_FALSE(log.contains("the drive stays"));
  EXPECT_FALSE(log.contains("NTFS index cycle failed"));
}

}  // namespace
}  // namespace ruze::app
