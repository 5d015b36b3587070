// A second process of this test program indexes without pause, and is killed while it writes.

#include "ruze-content/index/tests/test_database.h"
#include "ruze-platform/environment.h"
#include "ruze-platform/path.h"
#include "ruze-platform/process.h"
#include "tests/support/files.h"
#include "tests/support/scoped_variable.h"

namespace ruze::content::indexer {
namespace {

using test::eventually;
using test::ok;

// Set for the second process: the folder that it works in.
constexpr char VICTIM_FOLDER[] = "DUVORO_TEST_VICTIM_FOLDER";
constexpr int DOCUMENTS = 450;  // more than two batches

Candidates full_sync(const std::string& folder, int64_t mtime) {
  Candidates request{.roots = Texts{folder}};
  for (int n = 0; n < DOCUMENTS; ++n) {
    request.items.push_back({platform::join_path(folder, fmt::format("{}.txt", n)), mtime});
  }
  return request;
}

void index_until_killed(const std::string& folder) {
  const auto indexer = start(ok(index::open(platform::join_path(folder, "data"))), 1);
  const int64_t first = int64_t{platform::current_process_id()} << 32;
  int64_t mtime = first;
  (void)eventually([&] {  // gives up in the end, should the test itself have died
    if (!indexer->status().running) indexer->send(full_sync(folder, mtime++));
    return false;
  });
}

// Whether the process has committed something and is inside its next transaction.
bool is_writing_again(const TestDatabase& database, platform::ProcessId id) {
  auto connection = database.connect();
  auto committed =
      connection.query_row(fmt::format("SELECT 1 FROM files WHERE mtime >> 32 = {}", id));
  if (!committed) return false;
  committed->reset();
  return test::error_of(connection.execute("BEGIN IMMEDIATE; ROLLBACK")) == "database is locked";
}

void kill_while_writing(const TestDatabase& database) {
  const test::ScopedVariable folder(VICTIM_FOLDER, database.dir.path());
  auto victim =
      ok(platform::Process::spawn(test::this_program(), {"--gtest_filter=ContentKilled.*"}));
  EXPECT_TRUE(eventually([&] { return is_writing_again(database, victim.id()); }));
  victim.kill();
  EXPECT_NE(ok(victim.wait()), 0);
}

TEST(ContentKilled, TheDatabaseOpensSoundAndCatchesUp) {
  if (const auto folder = platform::environment_variable(VICTIM_FOLDER)) {
    return index_until_killed(*folder);
  }

  TestDatabase database;
  for (int n = 0; n < DOCUMENTS; ++n) {
    std::string text = "common";
    for (int word = 0; word < 200; ++word) text += fmt::format(" d{}w{}", n, word);
    database.dir.write(fmt::format("{}.txt", n), text);
  }
  for (int kills = 0; kills < 3; ++kills) {
    database.index.reset();
    kill_while_writing(database);
    ASSERT_TRUE(database.dir.has(R"(data\content.db-wal)"));
    database.open();
    database.expect_sound();
    EXPECT_EQ(database.found("common"), database.rows("SELECT path FROM files ORDER BY path"));
  }

  const auto indexer = start(database.index, 1);
  indexer->send(full_sync(database.dir.path(), 0));
  EXPECT_EQ(settled(*indexer).docs, uint64_t{DOCUMENTS});
  EXPECT_EQ(database.found("common"),
            database.rows("SELECT path FROM files WHERE mtime = 0 ORDER BY path"));
  database.expect_sound();
}

}  // namespace
}  // namespace ruze::content::indexer
