/*
 * Runs the index's database functions on a real SQLite file: writing batches, searching, clearing,
 * reopening, and failing on locks and damage. Most tests write through `apply`, then compare the
 * rows that plain SQL gives with the paths that a search finds, since the table of files and the
 * table of words must agree. Extra connections and threads stand in for other programs and for
 * searches that run at the same time.
 */
#include "ruze-content/index/database.h"

#include <atomic>
#include <future>

#include "ruze-content/index/tests/test_database.h"

namespace ruze::content::index {
namespace {

using test::error_of;
using test::ok;
using testing::IsEmpty;
using testing::StartsWith;

class ContentDatabase : public testing::Test, public TestDatabase {};

TEST_F(ContentDatabase, KeepsItsDocumentsInTheStoredFormat) {
  // The capital Σ at the end of a word becomes ς in the stored path, not σ. The head loses its
  // outer whitespace and has single spaces inside. UINT64_MAX does not fit SQLite's signed
  // integers and is stored as 9223372036854775807.
  apply({Upsert{R"(C:\Ąžuolas\ΟΔΟΣ 1.txt)", " first \n\t words ", -5, UINT64_MAX},
         Upsert{R"(C:\Ąžuolas\Empty.txt)", "", 7, 0}});
  // SQLite deletes the -wal file when the last connection closes, so a file that is still there
  // would mean that a connection was left open.
  index.reset();
  EXPECT_FALSE(dir.has(R"(data\content.db-wal)"));
  open();

  EXPECT_EQ(rows("SELECT concat_ws('|', id, path, display_path, mtime, size, head) FROM files"),
            (Texts{R"(1|c:\ąžuolas\οδος 1.txt|C:\Ąžuolas\ΟΔΟΣ 1.txt|-5|9223372036854775807|)"
                   "first words",
                   R"(2|c:\ąžuolas\empty.txt|C:\Ąžuolas\Empty.txt|7|0|)"}));
  EXPECT_EQ(rows("PRAGMA journal_mode"), Texts{"wal"});
  EXPECT_EQ(found("words"), Texts{R"(c:\ąžuolas\οδος 1.txt)"});
  expect_sound();

  // A negative size cannot become a uint64_t as it is: -1 would turn into UINT64_MAX. It is loaded
  // as 0.
  execute("UPDATE files SET size = -1 WHERE id = 2");
  EXPECT_EQ(ok(load_files(*index)), (FileMap{{R"(c:\ąžuolas\οδος 1.txt)", {-5, INT64_MAX}},
                                             {R"(c:\ąžuolas\empty.txt)", {7, 0}}}));
}

TEST_F(ContentDatabase, AppliesTheOperationsOfABatchInOrder) {
  struct Case {
    std::vector<WriteOp> batch;
    Texts files;  // as "id path head"
  };
  // Every batch meets "a" with id 1 and "b" with id 2. Upserting "A" finds the row of "a", because
  // both have the same key: the id stays 1 while the display path and the head change. A document
  // that is removed and added again is a new row, so "a" comes back with id 3, one above the
  // highest id in use.
  const Case cases[] = {
      {{Upsert{"A", "x"}}, {"1 A x", "2 b two"}},
      {{Upsert{"c", "x"}, Upsert{"C", "y"}}, {"1 a one", "2 b two", "3 C y"}},
      {{Upsert{"c", "x"}, Remove{"c"}}, {"1 a one", "2 b two"}},
      {{Remove{"missing"}, Remove{"A"}}, {"1 a one", "2 b two"}},
      {{Remove{"a"}, Remove{"a"}, Upsert{"a", "x"}}, {"2 b two", "3 a x"}},
      // The id of a removed document goes to the next new one.
      {{Upsert{"b", "x"}, Remove{"b"}, Upsert{"c", "y"}, Upsert{"a", "x"}}, {"1 a x", "2 c y"}},
  };
  for (const auto& [batch, files] : cases) {
    SCOPED_TRACE(testing::PrintToString(files));
    // Clearing also makes the ids start at 1 again, which the expected rows of each case rely on.
    ok(clear(*index));
    apply({Upsert{"a", "one"}, Upsert{"b", "two"}});
    apply(batch);
    EXPECT_EQ(rows("SELECT concat_ws(' ', id, display_path, head) FROM files ORDER BY id"), files);
    for (const char* word : {"one", "two", "x", "y"}) {
      // Each head is a single word, so comparing whole heads gives the paths that a search for the
      // word must find. A word left behind by an overwritten or removed document would show up as
      // an extra hit.
      EXPECT_EQ(found(word), rows(fmt::format("SELECT path FROM files WHERE head = '{}'", word)));
    }
    expect_sound();
  }
}

TEST_F(ContentDatabase, KeepsNothingOfABatchThatFails) {
  apply({Upsert{"a", "old"}, Upsert{"b", "old"}});
  // The trigger refuses the fourth operation, after the first three have been carried out inside
  // the transaction, so there is something to undo.
  execute(
      "CREATE TRIGGER refuse BEFORE INSERT ON files WHEN new.path = 'bad' "
      "BEGIN SELECT raise(ABORT, 'refused'); END");
  const std::vector<WriteOp> batch{Upsert{"a", "new"}, Remove{"b"}, Upsert{"c", "new"},
                                   Upsert{"bad", "new"}};
  EXPECT_EQ(error_of(apply_batch(*index, batch)), "refused");

  // This write would fail if the refused batch had left its transaction open.
  apply({Upsert{"d", "new"}});
  EXPECT_EQ(found("old"), (Texts{"a", "b"}));
  EXPECT_EQ(found("new"), Texts{"d"});
  expect_sound();
}

TEST_F(ContentDatabase, ClearGivesTheSpaceBackAndLeavesItUsable) {
  // The long path fills more than twelve pages of 4096 bytes, so the clear has whole pages to give
  // back. A free list of 0 pages shows that they left the file and were not just marked as free.
  apply(std::vector<WriteOp>{Upsert{"a", "old"}, Upsert{std::string(50'000, 'b'), "old"}});
  EXPECT_EQ(found("old").size(), 2U);
  ok(clear(*index));
  EXPECT_EQ(index->clears, 1U);
  EXPECT_EQ(rows("SELECT freelist_count || '' FROM pragma_freelist_count"), Texts{"0"});

  apply({Upsert{"c", "new"}});
  EXPECT_THAT(found("old"), IsEmpty());
  EXPECT_EQ(found("new"), Texts{"c"});
  expect_sound();
}

TEST_F(ContentDatabase, SearchesGoOnBesideAWriteAndAnotherSearch) {
  apply({Upsert{"a", "word"}});
  // The writer is locked inside an open transaction that has deleted the row, and one reader is
  // taken. The search must get by with the other reader, and it sees the last committed state. It
  // runs on a second thread because this one already holds the locks.
  const auto writer = index->writer.lock();
  ok(writer->execute("BEGIN; DELETE FROM files"));
  const auto busy_reader = index->reader();
  EXPECT_EQ(std::async(std::launch::async, [&] { return found("word"); }).get(), Texts{"a"});
}

// A search that starts while the index is cleared sees it before or after, and never the table of
// documents half replaced.
TEST_F(ContentDatabase, SearchesBesideAClearSeeOneStateOrTheOther) {
  apply({Upsert{"a", "word"}});
  std::atomic<bool> done = false;
  auto searches = std::async(std::launch::async, [&] {
    std::string first_error;
    while (!done && first_error.empty()) {
      // The two kinds of search take turns, and the loop ends at the first error so that its
      // message is the one reported.
      for (const bool ranked : {false, true}) {
        const auto result = ranked ? error_of(index::duvoro(*index, "word", 5))
                                   : error_of(index::matching_paths(*index, "word"));
        if (result != "(no error)") first_error = result;
      }
    }
    return first_error;
  });
  for (int round = 0; round < 1000; ++round) {
    ok(clear(*index));
    apply({Upsert{"a", "word"}});
  }
  done = true;
  EXPECT_EQ(searches.get(), "");
}

TEST_F(ContentDatabase, WaitsForAnotherProgramsLockThenFailsAndLosesNothing) {
  apply({Upsert{"a", "word"}});
  for (auto* connection : {&index->writer, &index->readers[0], &index->readers[1]}) {
    EXPECT_EQ(ok(ok(connection->lock()->query_row("PRAGMA busy_timeout")).integer(0)), 10'000);
  }
  // The lock is held throughout, so with the usual 10 seconds both failing calls below would wait
  // that long.
  index->writer.lock()->set_busy_timeout(std::chrono::milliseconds(10));
  auto other = connect();
  // IMMEDIATE takes the write lock at once, without a change to the data. Reading goes on beside
  // it in WAL mode.
  ok(other.execute("BEGIN IMMEDIATE"));

  const std::vector<WriteOp> batch{Upsert{"b", "word"}};
  EXPECT_EQ(error_of(apply_batch(*index, batch)), "database is locked");
  EXPECT_EQ(error_of(clear(*index)), "database is locked");
  // An empty batch succeeds while the database is locked, so it must not ask for the write lock.
  EXPECT_TRUE(apply_batch(*index, {}));
  EXPECT_EQ(index->clears, 0U);
  EXPECT_EQ(found("word"), Texts{"a"});

  other.roll_back();
  apply(batch);
  EXPECT_EQ(found("word"), (Texts{"a", "b"}));
  expect_sound();
}

TEST_F(ContentDatabase, SaysWhyItCannotBeOpenedAndLeavesTheFileAlone) {
  const std::string below_a_file = dir.write("file") + R"(\data)";
  EXPECT_THAT(error_of(index::open(below_a_file)), StartsWith("create " + below_a_file + ": "));

  // Writing a file below it makes content.db a folder, which SQLite cannot open.
  dir.write(R"(folder\content.db\inside)");
  EXPECT_EQ(error_of(index::open(dir / "folder")),
            "open " + dir / R"(folder\content.db)" + ": unable to open database file");

  apply({Upsert{"a", "word"}});
  index.reset();
  const std::string whole = dir.read(R"(data\content.db)");
  constexpr size_t PAGE = 4096;
  // In turn: a file without SQLite's header, one cut off after two pages, and one whose first page
  // is whole while all the others are overwritten. None of them may be replaced with a fresh
  // database.
  const std::pair<std::string, std::string> damaged[] = {
      {std::string(whole.size(), 'x'), "file is not a database"},
      {whole.substr(0, 2 * PAGE), "database disk image is malformed"},
      {whole.substr(0, PAGE) + std::string(whole.size() - PAGE, '\xff'),
       "database disk image is malformed"},
  };
  for (const auto& [content, message] : damaged) {
    dir.write(R"(data\content.db)", content);
    EXPECT_EQ(error_of(index::open(dir / "data")), message);
    // EXPECT_TRUE keeps the bytes of a whole database out of the failure message.
    EXPECT_TRUE(dir.read(R"(data\content.db)") == content) << message;
  }
}

TEST_F(ContentDatabase, DamagedWordsFailTheSearchUntilAClear) {
  apply({Upsert{"a", "word"}});
  // FTS5 keeps its own records at ids 1 and 10 of this table. Sparing them damages the stored
  // words alone, so the fault shows when a search reads them.
  execute("UPDATE docs_data SET block = x'ffffffffffffffff' WHERE id > 10");
  EXPECT_THAT(error_of(matching_paths(*index, "word")), testing::HasSubstr("corrupt"));
  EXPECT_EQ(error_of(duvoro(*index, "word", 10)), "database disk image is malformed");

  ok(clear(*index));
  apply({Upsert{"a", "word"}});
  EXPECT_EQ(found("word"), Texts{"a"});
}

}  // namespace
}  // namespace ruze::content::index
