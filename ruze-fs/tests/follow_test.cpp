// The journal follower, case by case. Whole histories are in follow_churn_test.cpp.
#include "ruze-fs/usn/follow.h"

#include <gmock/gmock.h>

#include "ruze-fs/tests/fake_volume.h"
#include "ruze-fs/tests/listing.h"
#include "ruze-fs/tests/ntfs_bytes.h"

namespace ruze::fs::test {
namespace {

using namespace std::chrono_literals;
using namespace usn::reason;
using platform::FileState;
using testing::ElementsAre;
using usn::UsnRecord;
namespace os_code = platform::os_code;

using Batch = std::vector<UsnChange>;

constexpr uint32_t WRITTEN = 0x2;
constexpr uint64_t SEQUENCE = uint64_t{1} << 48;
constexpr uint64_t FILE_20 = 20 + 3 * SEQUENCE, FOLDER_30 = 30 + SEQUENCE;
constexpr int64_t STAMP = 777;
constexpr platform::FileInfo ON_DISK{100, 2, 1, 0x20};
constexpr core::EntryMeta DISK_META{100, 2, 1, 0x20, false};

UsnRecord event(uint32_t reasons, std::string name = "a", uint64_t parent = FOLDER_30) {
  return {FILE_20, parent, STAMP, reasons, 0x22, std::move(name)};
}

UsnChange upsert(std::string name = "a", uint64_t parent = 30, core::EntryMeta meta = DISK_META) {
  return {UsnChange::Kind::Upsert, 20, parent, std::move(name), meta};
}

Batch removals(const Batch& followed_by = {}) {
  Batch batch;
  for (const uint64_t link : {0, 1, 2, 3}) {
    batch.push_back({UsnChange::Kind::Remove, 20 + link * SEQUENCE});
  }
  batch.insert(batch.end(), followed_by.begin(), followed_by.end());
  return batch;
}

struct Following {
  // By default, until the journal has been read once.
  Result<JournalPos> run(JournalPos from = {0xAB, 0}) {
    const auto sink = [&](Batch batch, JournalPos reached) {
      batches.push_back(std::move(batch));
      positions.emplace_back(elapsed(), reached.next_usn);
    };
    return usn::follow_journal('d', from, stop, sink, volume.opener(), clock);
  }

  int64_t elapsed() const { return clock.now().time_since_epoch() / 1ms; }

  StopFlag stop;
  SkippingClock clock;
  FakeVolume volume{
      .on_journal_read = [this](int64_t /*start*/) { return stop.request(), SIZE_MAX; },
      .files = {{FILE_20, FileState{ON_DISK}}}};
  std::vector<Batch> batches;
  std::vector<std::pair<int64_t, int64_t>> positions;  // of each batch: milliseconds, USN
};

TEST(Follow, FoldsTheRecordsOfAFileAndAsksTheVolumeForTheRest) {
  const auto failing = [](uint32_t code) { return fail(platform::os_error(code)); };
  const FileState linked{ON_DISK, 2};
  const struct {
    const char* what;
    std::vector<UsnRecord> records;
    Batch expected;
    Result<FileState> state = FileState{ON_DISK};
  } cases[] = {
      {"written often", {event(FileCreate), event(WRITTEN), event(WRITTEN)}, {upsert()}},
      {"short-lived", {event(FileCreate), event(FileDelete)}, removals()},
      {"record reused", {event(FileDelete), event(FileCreate, "b")}, removals({upsert("b")})},
      {"renamed", {event(RenameOldName), event(RenameNewName, "ž😀", 5)}, {upsert("ž😀", 5)}},
      {"half renamed", {event(RenameOldName)}, {}},
      {"a system file", {{15, 5, STAMP, FileDelete, 0, "$x"}}, {}},
      {"in a system folder", {event(FileCreate, "a", 11)}, removals()},
      {"below $Extend", {event(FileCreate, "a", 31)}, removals()},
      {"beside $Extend", {event(FileCreate, "a", 32)}, {upsert("a", 32)}},
      {"written through one of two names", {event(WRITTEN)}, {}, linked},
      {"a name removed", {event(HardLinkChange)}, {}},
      {"created and linked", {event(FileCreate), event(HardLinkChange, "b")}, {upsert()}, linked},
      {"gone since", {event(WRITTEN)}, removals(), failing(os_code::ElementNotFound)},
      {"about to go", {event(WRITTEN)}, removals(), FileState{ON_DISK, 1, true}},
      {"locked", {event(WRITTEN)}, {}, failing(os_code::AccessDenied)},
      {"locked and new",
       {event(FileCreate)},
       {upsert("a", 30, {0, STAMP, STAMP, 0x22})},
       failing(os_code::AccessDenied)},
      {"renamed and silent",
       {event(RenameNewName)},
       {upsert("a", 30, {0, STAMP, 0, 0x22})},
       fail("no answer")},
  };
  for (const auto& [what, records, expected, state] : cases) {
    for (const uint16_t version : {2, 3}) {
      Following following;
      following.volume.files = {{FILE_20, state}};
      following.volume.paths = {{31, R"(\$EXTEND\$RmMetadata)"}, {32, R"(\$Extended)"}};
      for (const UsnRecord& record : records) {
        following.volume.journal += journal_record(record, version);
      }
      EXPECT_EQ(ok(following.run()), following.volume.journal_end());
      EXPECT_EQ(following.batches, std::vector<Batch>(expected.empty() ? 0 : 1, expected)) << what;
    }
  }
}

TEST(Follow, SkipsRecordsThatItCannotReadAndEndsAtAnImpossibleLength) {
  const std::string good = journal_record(event(WRITTEN));
  std::string name_outside = good, too_short = good.substr(0, 56), endless = good;
  put<uint16_t>(name_outside, 56, 6);
  put<uint32_t>(too_short, 0, 56);
  put<uint32_t>(endless, 0, 0);
  const auto parsed = [](const std::string& bytes) { return usn::parse_records(bytes_of(bytes)); };
  EXPECT_THAT(parsed(journal_record(event(WRITTEN), 4) + name_outside + too_short + good),
              ElementsAre(event(WRITTEN)));
  EXPECT_EQ(parsed(good + endless + good).size(), 1);
  EXPECT_EQ(parsed(good + good.substr(0, good.size() - 1)).size(), 1);
}

TEST(Follow, HandsOverFourTimesASecondAndOnceMoreAtTheStop) {
  Following following;
  const std::string record = journal_record(event(WRITTEN));
  std::vector<int64_t> idle_polls;
  following.volume.on_journal_read = [&](int64_t /*start*/) {
    // Whenever the follower has waited there is one new record.
    if (idle_polls.empty() || idle_polls.back() != following.elapsed()) {
      idle_polls.push_back(following.elapsed());
      following.volume.journal += record;
    }
    if (idle_polls.size() == 4) following.stop.request();
    return SIZE_MAX;
  };
  const int64_t size = record.size();
  EXPECT_EQ(ok(following.run()).next_usn, 4 * size);
  EXPECT_THAT(idle_polls, ElementsAre(0, 200, 400, 600));
  EXPECT_EQ(following.positions,
            (decltype(following.positions){
                {0, size}, {250, 2 * size}, {500, 3 * size}, {600, 4 * size}}));
}

TEST(Follow, RefusesAPositionThatTheJournalNoLongerHas) {
  Following following;
  following.volume.journal.resize(64);
  following.volume.lowest_valid_usn = 64;
  EXPECT_EQ(error_of(following.run({0xFE, 64})), "d: USN journal was recreated (id 0xfe -> 0xab)");
  EXPECT_EQ(error_of(following.run({0xAB, 63})),
            "d: USN journal wrapped past the saved position; rescan needed");
  ok(following.run({0xAB, 64}));
}

TEST(Follow, EndsAtAFailedReadAndDropsWhatIsPending) {
  const auto failing = [](uint32_t code) { return fail(platform::os_error(code)); };
  const std::pair<Result<size_t>, std::string> cases[] = {
      {failing(1178), "d: USN journal was deleted; rescan needed"},
      {failing(1179), "d: USN journal was deleted; rescan needed"},
      {failing(1181), "d: USN journal entries at 128 were overwritten; rescan needed"},
      {failing(21), "d: reading USN journal: " + platform::os_error(21).full()},
      {7, "d: malformed USN journal read (7 bytes)"},
  };
  for (const auto& [answer, message] : cases) {
    Following following;
    following.volume.on_journal_read = [&](int64_t start) -> Result<size_t> {
      following.volume.journal += journal_record(event(WRITTEN));
      return start < 128 ? SIZE_MAX : answer;
    };
    EXPECT_EQ(error_of(following.run()), message);
    EXPECT_EQ(following.batches.size(), 1);
  }
}

}  // namespace
}  // namespace ruze::fs::test
