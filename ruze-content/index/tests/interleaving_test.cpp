// The steps of dispatch, the workers and the writer, taken by hand, so that each test
// has exactly the order of events that it is about.

#include <thread>
#include <utility>

#include "ruze-base/channel.h"
#include "ruze-content/index/dispatch.h"
#include "ruze-content/index/tests/test_database.h"
#include "ruze-content/index/worker.h"
#include "ruze-content/index/writer.h"
#include "tests/support/log_capture.h"

namespace ruze::content::indexer {
namespace {

using test::ok;

constexpr uint64_t MEGABYTE = 1 << 20;
const std::string DOC = R"(C:\Docs\A.txt)";
// Two versions of one file that differ in their time alone. `stored` shows the time after the
// path, which tells which version won.
const ContentCandidate FIRST{DOC, 1, 10};
const ContentCandidate SECOND{DOC, 2, 10};

Candidates offer(std::vector<ContentCandidate> items) { return {std::move(items)}; }
// The root makes the list complete for C:\Docs\: a stored document below it that is not listed is
// deleted.
Candidates full_sync(std::vector<ContentCandidate> items) {
  return {std::move(items), Texts{R"(C:\Docs\)"}};
}

// An indexer without its threads. Each extraction gives "text" and its number.
struct Steps : TestDatabase {
  Steps() {
    shared.extract = [this](const std::string&, const StopFlag&) -> Result<std::string> {
      // The number is taken before the event runs, so an extraction that starts during the event
      // has a higher number even if it ends first.
      const int number = ++extractions;
      // The hook is emptied before it is called. The event can then run extractions itself without
      // being called again, and can set a new hook for the next one.
      if (during_extraction) std::exchange(during_extraction, nullptr)();
      return fmt::format("text{}", number);
    };
  }

  void dispatch(ContentRequest request) { dispatch_request(shared, std::move(request)); }
  void work() {
    while (const auto key = shared.jobs.try_receive()) run_job(shared, *key);
  }
  void accept() {
    while (auto message = shared.writes.messages().try_receive()) {
      writer_accept(shared, batch, std::move(*message));
    }
  }
  // Takes what is left through all the steps in their usual order, and checks that no job and no
  // write remains.
  void finish() {
    work();
    accept();
    writer_flush(shared, batch);
    EXPECT_EQ(shared.queued(), 0U);
    EXPECT_FALSE(shared.writes.writing());
  }
  void run(ContentRequest request) {
    dispatch(std::move(request));
    finish();
  }

  // Offers `doc`, and lets `event` happen when that has come as far as `stage`.
  void interrupt(const ContentCandidate& doc, std::string_view stage,
                 const std::function<void()>& event) {
    // The stages follow the document's way: its job is queued, its text is being extracted, the
    // text waits in the channel, it is in the batch, it is in the database. The last call to
    // `finish` handles whatever the event itself queued.
    dispatch(offer({doc}));
    if (stage == "pending") event();
    if (stage == "extracting") during_extraction = event;
    work();
    if (stage == "sent") event();
    accept();
    if (stage == "batched") event();
    writer_flush(shared, batch);
    if (stage == "written") event();
    finish();
  }

  Texts stored() const {
    return rows("SELECT concat_ws(' ', display_path, mtime) FROM files ORDER BY path");
  }

  // The size limit is 1 megabyte, which the tests with MEGABYTE + 1 rely on.
  Shared shared{index, 1};
  Batch batch;
  int extractions = 0;
  std::function<void()> during_extraction;
};

constexpr std::string_view STAGES[] = {"pending", "extracting", "sent", "batched", "written"};

class ContentSteps : public testing::Test, public Steps {};

TEST_F(ContentSteps, ExtractsOnlyWhatItCanReadAndDoesNotHave) {
  // Report.PDF is exactly at the limit and its capital ending counts. The others fail on one point
  // each: a byte too large, a name that is nothing but an ending, an ending that belongs to the
  // folder, and a last ending that is not supported.
  const std::vector<ContentCandidate> items{
      {R"(C:\Docs\Report.PDF)", 1, MEGABYTE},
      {R"(C:\Docs\large.pdf)", 1, MEGABYTE + 1},
      {R"(C:\Docs\.pdf)"},
      {R"(C:\Docs\a.txt\README)"},
      {R"(C:\Docs\a.txt.gz)"},
  };
  run(full_sync(items));
  run(full_sync(items));
  EXPECT_EQ(stored(), Texts{R"(C:\Docs\Report.PDF 1)"});
  EXPECT_EQ(extractions, 1);

  // A change of size alone, and then a time that went back from 1 to 0, each count as a change.
  // That makes two more extractions.
  run(offer({{R"(C:\Docs\Report.PDF)", 1, 5}}));
  run(offer({{R"(C:\Docs\Report.PDF)", 0, 5}}));
  EXPECT_EQ(extractions, 3);
}

TEST_F(ContentSteps, TheSizeLimitIsAtLeastAMegabyteAndDoesNotWrap) {
  EXPECT_EQ(Shared(index, 0).max_bytes, MEGABYTE);
  EXPECT_EQ(Shared(index, 20).max_bytes, 20 * MEGABYTE);
  // 2^44 megabytes are 2^64 bytes, which would wrap to a limit of 0. The largest value is used
  // instead.
  EXPECT_EQ(Shared(index, uint64_t{1} << 44).max_bytes, UINT64_MAX);
}

TEST_F(ContentSteps, OffersThatWaitTogetherBecomeOneJobWithTheLatestFacts) {
  // The first offer is too large, but a later one in the same list replaces it. The last differs
  // in the case of its path, has the same key, and gives the job its display path and time.
  dispatch(offer({{DOC, 1, 2 * MEGABYTE}, SECOND}));
  run(offer({FIRST, {R"(C:\DOCS\a.txt)", 3, 10}}));
  EXPECT_EQ(stored(), Texts{R"(C:\DOCS\a.txt 3)"});
  EXPECT_EQ(extractions, 1);
}

TEST_F(ContentSteps, QueuesALongListWholeAndInOrder) {
  constexpr int COUNT = 10'000;
  std::vector<ContentCandidate> items;
  items.reserve(COUNT);
  for (int n = 0; n < COUNT; ++n) items.push_back({fmt::format(R"(c:\docs\{}.txt)", n)});
  dispatch(full_sync(items));
  EXPECT_EQ(shared.queued(), items.size());
  // The paths are in lower case already, so they equal the keys that the queue holds.
  for (const ContentCandidate& item : items) ASSERT_EQ(shared.jobs.try_receive(), item.path);
}

TEST_F(ContentSteps, AFullSyncDeletesOnlyUnderItsRoots) {
  // C:\DocsOld begins with the same letters as the root but is not below it, so it must survive
  // the sync. The empty list of roots afterwards deletes nothing.
  run(offer({FIRST, {R"(C:\Docs\sub\b.txt)"}, {R"(C:\DocsOld\c.txt)"}}));
  run(full_sync({FIRST}));
  run(Candidates{{}, Texts{}});
  EXPECT_EQ(stored(), (Texts{DOC + " 1", R"(C:\DocsOld\c.txt 0)"}));
}

TEST(ContentInterleaving, ADeletionCatchesADocumentAtEveryStage) {
  const std::pair<const char*, ContentRequest> deletions[] = {
      {"file removed", Removed{{DOC}}},
      {"folder removed", Removed{{R"(c:\docs)"}}},
      {"left out of a sync", full_sync({})},
      {"grown too large", offer({{DOC, 3, MEGABYTE + 1}})},
  };
  // One index serves all 40 combinations. Each must end with nothing stored, which is where the
  // next one starts.
  Steps steps;
  for (const auto& [what, deletion] : deletions) {
    for (const std::string_view stage : STAGES) {
      for (const bool stored_before : {false, true}) {
        // With a version already stored, the deletion has to remove a row as well as stop the
        // newer text that is on its way.
        if (stored_before) steps.run(offer({FIRST}));
        steps.interrupt(SECOND, stage, [&] { steps.dispatch(deletion); });
        ASSERT_EQ(steps.stored(), Texts{}) << what << " when " << stage;
      }
    }
  }
  steps.expect_sound();
}

// As when an older copy is put back: the database holds that version, but not for long.
TEST(ContentInterleaving, TheLastOfferWinsEvenIfItLooksUnchanged) {
  Steps steps;
  for (const std::string_view stage : STAGES) {
    steps.run(offer({FIRST}));
    // FIRST equals what the database holds, so a comparison with the stored facts alone would skip
    // it, and SECOND, still on its way, would be written over it.
    steps.interrupt(SECOND, stage, [&] { steps.dispatch(offer({FIRST})); });
    ASSERT_EQ(steps.stored(), Texts{DOC + " 1"}) << stage;
  }
}

TEST_F(ContentSteps, AFileMovedAwayAndBackStays) {
  for (const bool removal_is_batched : {false, true}) {
    run(offer({FIRST}));
    dispatch(Removed{{DOC}});
    // The removal waits in the channel in one round and is already in the batch in the other. The
    // offer has the same facts as the stored row, yet the pending removal must not win.
    if (removal_is_batched) accept();
    run(offer({FIRST}));
    ASSERT_EQ(stored(), Texts{DOC + " 1"}) << removal_is_batched;
  }
}

TEST_F(ContentSteps, AnOvertakenExtractionIsDropped) {
  // The newer version is extracted from start to end inside the older extraction. "text1" arrives
  // last and is dropped, but both jobs count as done.
  interrupt(FIRST, "extracting", [&] {
    dispatch(offer({SECOND}));
    work();
  });
  EXPECT_EQ(rows("SELECT head FROM files"), Texts{"text2"});
  EXPECT_EQ(shared.done, 2U);
}

TEST_F(ContentSteps, AnOlderExtractionThatEndsFirstDoesNotDisplaceTheNewer) {
  // Not std::latch: MinGW's GCC 12 loses its wake-ups.
  Channel<bool> newer_started, older_ended;
  std::jthread second_worker;
  during_extraction = [&] {
    dispatch(offer({SECOND}));
    during_extraction = [&] {
      newer_started.send(true);
      older_ended.receive();
    };
    // The second worker takes SECOND while the first is still inside the extraction of FIRST. Its
    // own hook then holds it there until the older extraction has ended.
    second_worker = std::jthread([&] { work(); });
    // Without this wait, the loop in `work` on this thread could take the job of SECOND itself.
    newer_started.receive();
  };
  dispatch(offer({FIRST}));
  work();
  older_ended.send(true);
  second_worker.join();
  finish();
  EXPECT_EQ(stored(), Texts{DOC + " 2"});
}

TEST(ContentInterleaving, AFullSyncAfterAClearBringsEverythingBack) {
  Steps steps;
  for (const std::string_view stage : STAGES) {
    steps.run(offer({FIRST}));
    // By the last stage SECOND is on record as indexed, and the clear has made that record wrong.
    // The sync offers the same facts and must not skip them.
    steps.interrupt(SECOND, stage, [&] {
      ok(index::clear(*steps.index));
      steps.dispatch(full_sync({SECOND}));
    });
    ASSERT_EQ(steps.stored(), Texts{DOC + " 2"}) << stage;
  }
}

TEST_F(ContentSteps, ABatchClearedBeforeItIsRecordedDoesNotCountAsIndexed) {
  dispatch(offer({FIRST}));
  work();
  accept();
  // These are the steps of a flush taken one at a time, so that a clear and a reload fall between
  // the write and its recording. `clears` is the count that belonged to the write. It is out of
  // date when `record_written` gets it, so the batch must not be recorded.
  const uint64_t clears = ok(index::apply_batch(*index, batch.ops));
  ok(index::clear(*index));
  dispatch(Removed{});  // any request reloads
  record_written(shared, batch.ops, clears);
  shared.writes.settle(std::exchange(batch, {}).ops);

  // If the batch had been recorded, this sync would skip the document and the table would stay
  // empty.
  run(full_sync({FIRST}));
  EXPECT_EQ(stored(), Texts{DOC + " 1"});
}

TEST_F(ContentSteps, AReloadThatFailsMakesEveryDocumentNew) {
  const test::LogCapture log;
  run(offer({FIRST}));
  ok(index::clear(*index));
  // The time is text, so the reload that follows the clear fails on column 1.
  execute("INSERT INTO files VALUES(1, 'x', 'x', 'no number', 0, '')");
  // The first run extracts the document again because nothing is known any more. The second finds
  // it recorded, so the count stays at 2.
  run(offer({FIRST}));
  run(offer({FIRST}));
  EXPECT_EQ(extractions, 2);
  EXPECT_EQ(log.lines(), Texts{"ERROR [rozi_rorodoz::indexer] content indexer: reload after clear "
                               "failed: column type mismatch for column 1"});
}

TEST_F(ContentSteps, WhatAFailedWriteLostComesBackWithTheNextSync) {
  const test::LogCapture log;
  run(offer({{R"(C:\Docs\gone.txt)"}}));
  execute("PRAGMA query_only=ON");
  // The two lost operations are the deletion of gone.txt and the new text of A.txt. The same sync
  // later has to produce both again.
  run(full_sync({FIRST}));
  EXPECT_EQ(log.lines(), Texts{"ERROR [rozi_rorodoz::indexer] content index: write of 2 operations "
                               "failed: attempt to write a readonly database"});

  execute("PRAGMA query_only=OFF");
  run(full_sync({FIRST}));
  EXPECT_EQ(stored(), Texts{DOC + " 1"});
}

TEST_F(ContentSteps, NothingWaitsForAWriterThatHasEnded) {
  // This one text uses up the whole allowance for unwritten text, so the worker's next send would
  // wait for a writer that no longer takes anything.
  shared.writes.send(std::vector<index::WriteOp>{
      index::Upsert{DOC, std::string(WriteQueue::MAX_UNWRITTEN_TEXT, ' ')}});
  shared.writes.abandon();
  dispatch(full_sync({FIRST}));
  // A closed queue still hands out the job it holds and then lets `worker_main` return on this
  // thread.
  shared.jobs.close();
  worker_main(shared);
  EXPECT_EQ(shared.done, 1U);
  EXPECT_FALSE(shared.writes.writing());
}

}  // namespace
}  // namespace ruze::content::indexer
