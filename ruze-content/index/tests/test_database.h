// A real content.db in a folder of its own, and ways to look into it.
#pragma once

#include <gmock/gmock.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ruze-content/index/indexer.h"
#include "ruze-content/index/query.h"
#include "tests/support/expect.h"
#include "tests/support/files.h"

namespace ruze::content {

using Texts = std::vector<std::string>;

struct TestDatabase {
  void apply(const std::vector<index::WriteOp>& batch) const {
    test::ok(index::apply_batch(*index, batch));
  }
  void execute(const std::string& sql) const { test::ok(index->writer.lock()->execute(sql)); }

  // The one column of a query, which must be text.
  Texts rows(std::string_view sql) const {
    const auto writer = index->writer.lock();
    auto statement = test::ok(writer->prepare(sql));
    Texts texts;
    while (test::ok(statement.step())) texts.emplace_back(test::ok(statement.text(0)));
    return texts;
  }

  // The keys of the documents that a search finds, sorted.
  Texts found(std::string_view text) const {
    const auto keys = test::ok(index::matching_paths(*index, text));
    Texts sorted(keys.begin(), keys.end());
    std::ranges::sort(sorted);
    return sorted;
  }

  // A connection that stands for another program.
  sqlite::Connection connect() const {
    return test::ok(sqlite::Connection::open(dir / R"(data\content.db)",
                                             sqlite::Connection::Access::ReadWriteCreate));
  }

  void open() { index = test::ok(index::open(dir / "data")); }

  // SQLite's own check, and that each document has its row in both tables and is counted.
  void expect_sound() const {
    EXPECT_EQ(rows("PRAGMA integrity_check"), Texts{"ok"});
    const Texts ids = rows("SELECT id || '' FROM files ORDER BY id");
    EXPECT_EQ(rows("SELECT rowid || '' FROM docs ORDER BY rowid"), ids);
    EXPECT_EQ(index->docs, ids.size());
  }

  test::TempDir dir;
  std::shared_ptr<index::ContentIndex> index = test::ok(index::open(dir / "data"));
};

// The status once the indexer has finished all that it was sent.
inline ContentStatus settled(const indexer::ContentIndexer& indexer) {
  EXPECT_TRUE(test::eventually([&] { return !indexer.status().running; }));
  return indexer.status();
}

}  // namespace ruze::content
