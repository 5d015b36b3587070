// Writing a batch into content.db: first every row of `files`, then the words of `docs`.
//
// FTS5 gathers new words in memory, and writes them out as a segment of their own whenever a
// statement opens a savepoint (as the upsert into `files` does) or the rowid goes down. Taking the
// documents one by one would make a segment of each, and most of the time would go into merging.

#include <algorithm>
#include <optional>
#include <vector>

#include "ruze-content/extract/text.h"
#include "ruze-content/index/database.h"
#include "ruze-content/index/keys.h"

namespace ruze::content::index {
namespace {

using sqlite::Connection;
using sqlite::Statement;

// What is left to do in `docs` for one operation.
struct WordChange {
  int64_t id;
  bool had_words;
  std::optional<std::string_view> new_text;
};

// The first column of the row that a statement gives, if it gives one.
template <class... Values>
Result<std::optional<int64_t>> query_id(Statement& statement, const Values&... values) {
  TRY(statement.bind(values...));
  if (!TRY(statement.step())) return std::nullopt;
  const int64_t id = TRY(statement.integer(0));
  TRY(statement.step());  // to its end, where a write may yet fail
  return id;
}

Result<std::vector<WordChange>> write_files(Connection& writer, std::span<const WriteOp> batch) {
  Statement find = TRY(writer.prepare("SELECT id FROM files WHERE path = ?1"));
  Statement store = TRY(writer.prepare(
      "INSERT INTO files(path, display_path, mtime, size, head) VALUES(?1, ?2, ?3, ?4, ?5) "
      "ON CONFLICT(path) DO UPDATE SET display_path = excluded.display_path, "
      "mtime = excluded.mtime, size = excluded.size, head = excluded.head RETURNING id"));
  Statement erase = TRY(writer.prepare("DELETE FROM files WHERE id = ?1"));

  std::vector<WordChange> changes;
  for (const WriteOp& op : batch) {
    const std::string key = key_of(op);
    const std::optional<int64_t> old_id = TRY(query_id(find, key));
    if (const auto* doc = std::get_if<Upsert>(&op)) {
      const std::string head = text::make_head(doc->text);
      const std::optional<int64_t> id =
          TRY(query_id(store, key, doc->path, doc->mtime, sqlite::saturated(doc->size), head));
      if (!id) return fail("query returned no rows");
      changes.push_back({*id, old_id.has_value(), doc->text});
    } else if (old_id) {
      TRY(erase.run(*old_id));
      changes.push_back({*old_id, true, std::nullopt});
    }
  }
  return changes;
}

Result<> write_words(Connection& writer, std::span<const WordChange> changes) {
  Statement erase = TRY(writer.prepare("DELETE FROM docs WHERE rowid = ?1"));
  Statement store = TRY(writer.prepare("INSERT INTO docs(rowid, body) VALUES(?1, ?2)"));
  for (const WordChange& change : changes) {
    if (change.had_words) TRY(erase.run(change.id));
    if (change.new_text) TRY(store.run(change.id, *change.new_text));
  }
  return {};
}

// Gives the change in the number of documents.
Result<int64_t> write_and_commit(Connection& writer, std::span<const WriteOp> batch) {
  TRY(writer.execute("BEGIN DEFERRED"));
  std::vector<WordChange> changes = TRY(write_files(writer, batch));
  std::ranges::stable_sort(changes, {}, &WordChange::id);  // one id's changes keep their order
  TRY(write_words(writer, changes));
  TRY(writer.execute("COMMIT"));
  int64_t added = 0;
  for (const WordChange& change : changes) added += change.new_text.has_value() - change.had_words;
  return added;
}

}  // namespace

std::string key_of(const WriteOp& op) {
  if (const auto* doc = std::get_if<Upsert>(&op)) return indexer::path_key(doc->path);
  return std::get<Remove>(op).key;
}

Result<uint64_t> apply_batch(ContentIndex& index, std::span<const WriteOp> batch) {
  if (batch.empty()) return index.clears.load();
  const auto writer = index.writer.lock();
  const Result<int64_t> added = write_and_commit(*writer, batch);
  if (!added) {
    writer->roll_back();
    return fail(added.error());
  }
  index.docs = std::max<int64_t>(sqlite::saturated(index.docs) + *added, 0);
  return index.clears.load();
}

}  // namespace ruze::content::index
