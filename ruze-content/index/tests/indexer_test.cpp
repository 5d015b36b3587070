// The indexer with its threads running, and an extractor that the test controls.

#include "ruze-content/index/indexer.h"

#include <stdexcept>

#include "ruze-content/index/shared.h"
#include "ruze-content/index/tests/test_database.h"
#include "tests/support/log_capture.h"

namespace ruze::content::indexer {
namespace {

using test::eventually;

// `count` documents named 0.txt, 1.txt and so on, followed by `more`.
Candidates numbered(int count, const Texts& more = {}) {
  // Without roots the request is an offer: documents that it does not name stay in the index.
  Candidates request;
  for (int n = 0; n < count; ++n) request.items.push_back({fmt::format("{}.txt", n)});
  for (const std::string& path : more) request.items.push_back({path});
  return request;
}

// The real indexer and its threads, with an extraction whose outcome depends on the name of the
// file: some names block, fail or throw, and the others give `text`.
class ContentThreads : public testing::Test, public TestDatabase {
 protected:
  // One worker, so that the documents are taken in order.
  void start_indexer(std::chrono::milliseconds max_batch_age = std::chrono::hours(1)) {
    auto shared = std::make_unique<Shared>(index, 1);
    // Both settings must be in place before ContentIndexer takes `shared` over and starts its
    // threads. With the default of an hour no batch is written for its age during a test.
    shared->max_batch_age = max_batch_age;
    shared->extract = [this](const std::string& path, const StopFlag& cancel) {
      return extract(path, cancel);
    };
    indexer = std::make_unique<ContentIndexer>(std::move(shared), 1);
  }

  Result<std::string> extract(const std::string& path, const StopFlag& cancel) const {
    // `eventually` gives up after a while, so a cancel that never comes is a failed test and not a
    // hang.
    if (path == "Endless.txt" && !eventually([&] { return cancel.requested(); })) {
      ADD_FAILURE() << "the extraction was never cancelled";
    }
    if (path == "Damaged.txt") return fail("zip: too many entries");
    if (path == "Panic.txt") throw std::runtime_error("out of bounds");
    // The real extractor runs here, on a file that does not exist, to get a genuine reading error.
    if (path.ends_with("Missing.txt")) return office::extract_text(path, cancel);
    return text;
  }

  bool reaches(std::string_view path) const {
    return eventually([&] { return indexer->status().current == path; });
  }

  // Declared before `indexer` and so destroyed after it, because the workers read it through
  // `extract`.
  std::string text = "word";
  std::unique_ptr<ContentIndexer> indexer;
};

TEST_F(ContentThreads, AFailedExtractionIsCountedAndLoggedAndKeepsTheOldText) {
  const test::LogCapture log(log::Level::Debug);
  // The stored time of 1 differs from that of the offer, so the document is extracted again. The
  // extraction fails, and "old" must still be found.
  apply({index::Upsert{"Damaged.txt", "old", 1}});
  start_indexer();
  indexer->send(numbered(0, {dir / "Missing.txt", "Damaged.txt", "Panic.txt", "Good.txt"}));

  // Four documents are done, three of them failed, and two are stored: the old Damaged.txt and the
  // new Good.txt.
  const ContentStatus status = settled(*indexer);
  EXPECT_THAT(status, testing::FieldsAre(false, 0, 4, 3, 2, ""));
  EXPECT_EQ(found("old"), Texts{"damaged.txt"});
  EXPECT_EQ(found("word"), Texts{"good.txt"});
  EXPECT_THAT(log.lines(),
              testing::ElementsAre(
                  testing::StartsWith("DEBUG [rozi_rorodoz::indexer] content: cannot read " +
                                      dir / "Missing.txt" + ": "),
                  "DEBUG [rozi_rorodoz::indexer] content: cannot extract Damaged.txt: "
                  "zip: too many entries",
                  "WARN [rozi_rorodoz::indexer] content: extractor panicked on Panic.txt"));
}

TEST_F(ContentThreads, WritesFullBatchesWhileBusyAndTheRestAtShutdown) {
  start_indexer();
  indexer->send(numbered(450, {"Endless.txt", "Never.txt"}));
  ASSERT_TRUE(reaches("Endless.txt"));
  // Of the 450 texts, 400 go out in full batches. The last 50 wait: their batch is not full, the
  // hour has not passed, and Endless.txt keeps the indexer busy. The two documents still queued
  // are Endless.txt and Never.txt.
  ASSERT_TRUE(eventually([&] { return index->docs >= 400; }));
  EXPECT_THAT(indexer->status(), testing::FieldsAre(true, 2, 450, 0, 400, "Endless.txt"));

  // Shutdown cancels Endless.txt, writes the 50 waiting texts and drops Never.txt. The request and
  // the second shutdown after it must change nothing, so the count of done documents stays at 450.
  indexer->shutdown();
  indexer->send(numbered(1, {"Late.txt"}));
  indexer->shutdown();
  EXPECT_THAT(indexer->status(), testing::FieldsAre(false, 0, 450, 0, 450, ""));
}

TEST_F(ContentThreads, ASlowDocumentHoldsTheOthersBackOnlyForAWhile) {
  // Endless.txt comes last and occupies the one worker, so the batch of three can be written just
  // because it has grown old.
  start_indexer(std::chrono::milliseconds(20));
  indexer->send(numbered(3, {"Endless.txt"}));
  EXPECT_TRUE(eventually([&] { return index->docs == 3; }));
}

TEST_F(ContentThreads, TextDoesNotPileUpBeforeASlowWriter) {
  // Four such texts fill the space for unwritten text, so a worker has to wait before it is done
  // with more than four beyond those stored. The ten documents together are well over the limit.
  text = std::string(WriteQueue::MAX_UNWRITTEN_TEXT / 4, 'x');
  start_indexer();
  indexer->send(numbered(10));
  EXPECT_TRUE(eventually([&] {
    const ContentStatus status = indexer->status();
    EXPECT_LE(status.done, status.docs + 4);
    return !status.running;
  }));
  EXPECT_EQ(index->docs, 10U);
}

TEST_F(ContentThreads, ADatabaseLockedByAnotherProgramCostsOnlyTheWritesMeanwhile) {
  const test::LogCapture log;
  apply({index::Upsert{"Old.txt", "word"}});
  index->writer.lock()->set_busy_timeout(std::chrono::milliseconds(10));
  auto other = connect();
  test::ok(other.execute("BEGIN IMMEDIATE"));
  start_indexer();
  indexer->send(numbered(3));

  // The extractions succeed, so three are done and none has failed. The lost writes show in the
  // count of stored documents, which stays at 1.
  EXPECT_THAT(settled(*indexer), testing::FieldsAre(false, 0, 3, 0, 1, ""));
  EXPECT_EQ(found("word"), Texts{"old.txt"});
  // The writer gives up after each batch, and the batches may be cut anywhere.
  EXPECT_THAT(log.lines(),
              testing::AllOf(
                  testing::Not(testing::IsEmpty()),
                  testing::Each(testing::AllOf(
                      testing::StartsWith("ERROR [rozi_rorodoz::indexer] content index: write of "),
                      testing::EndsWith(" operations failed: database is locked")))));

  other.roll_back();
  // The same offers are taken up again, because a document whose write failed must not count as
  // indexed.
  indexer->send(numbered(3));
  EXPECT_EQ(settled(*indexer).docs, 4U);
  EXPECT_EQ(found("word"), (Texts{"0.txt", "1.txt", "2.txt", "old.txt"}));
  expect_sound();
}

TEST_F(ContentThreads, StartsOverWhenTheListOfFilesCannotBeRead) {
  const test::LogCapture log;
  apply({index::Upsert{"0.txt", "old"}, index::Upsert{"1.txt", "old"}});
  // The size is now text, which `Statement::integer` refuses, so loading the whole list fails
  // because of one row.
  execute("UPDATE files SET size = 'no number' WHERE path = '1.txt'");
  start_indexer();
  indexer->send(numbered(2));
  settled(*indexer);
  // Both texts are new, although the row of 0.txt could be read: with no list, nothing counts as
  // already indexed.
  EXPECT_EQ(found("word"), (Texts{"0.txt", "1.txt"}));
  EXPECT_EQ(log.lines(), Texts{"ERROR [rozi_rorodoz::indexer] content indexer: cannot load indexed "
                               "files: column type mismatch for column 2"});
}

}  // namespace
}  // namespace ruze::content::indexer
