/*
 * Opens content.db, reads back what it holds and empties it. `open` first lets the writing
 * connection set the journal mode and create the tables, then attaches the read-only ones, which
 * could create neither. `load_files` borrows a reader, while `clear` holds the writer until the
 * counters in `ContentIndex` agree with the emptied tables.
 */
#include "ruze-content/index/database.h"

#include <algorithm>

#include "ruze-base/ascii.h"
#include "ruze-base/log.h"
#include "ruze-platform/file.h"
#include "ruze-platform/path.h"

namespace ruze::content::index {
namespace {

using sqlite::Connection;

constexpr log::Target LOG{"rozi_rorodoz::index"};

constexpr std::chrono::seconds BUSY_TIMEOUT{10};

// `docs` keeps no text, so snippets are cut from `head`; `id` is the rowid that joins a hit in
// `docs` to its file.
constexpr char CREATE_FILES[] =
    "CREATE TABLE IF NOT EXISTS files(\n"
    "    id INTEGER PRIMARY KEY,\n"
    "    path TEXT NOT NULL UNIQUE,\n"
    "    display_path TEXT NOT NULL,\n"
    "    mtime INTEGER NOT NULL,\n"
    "    size INTEGER NOT NULL,\n"
    "    head TEXT NOT NULL)";

// Contentless: the words are indexed but the text is not kept. A row's rowid is its file's id.
constexpr char CREATE_DOCS[] =
    "CREATE VIRTUAL TABLE IF NOT EXISTS docs USING fts5(body, content='', contentless_delete=1, "
    "tokenize='unicode61 remove_diacritics 2')";

Result<> use_write_ahead_log(Connection& writer) {
  const auto row = TRY(writer.query_row("PRAGMA journal_mode=WAL"));
  const std::string_view mode = TRY(row.text(0));
  if (!ascii::equals_ignoring_case(mode, "wal")) {
    LOG.warn("content index: journal_mode is {}, not WAL", mode);
  }
  return {};
}

Result<Connection> open_writer(const std::string& path) {
  Connection writer = TRY(
      with_context(Connection::open(path, Connection::Access::ReadWriteCreate), "open {}", path));
  writer.set_busy_timeout(BUSY_TIMEOUT);
  TRY(use_write_ahead_log(writer));
  TRY(writer.execute("PRAGMA synchronous=NORMAL; PRAGMA temp_store=MEMORY;"));
  TRY(writer.execute(CREATE_FILES));
  TRY(with_context(writer.execute(CREATE_DOCS),
                   "create FTS5 table (SQLite with FTS5 >= 3.43 required)"));
  return writer;
}

Result<int64_t> count_files(Connection& connection) {
  return TRY(connection.query_row("SELECT count(*) FROM files")).integer(0);
}

}  // namespace

Guarded<Connection>::Guard ContentIndex::reader() {
  for (auto& candidate : readers) {
    if (auto guard = candidate.try_lock()) return std::move(*guard);
  }
  // With every reader busy this waits for the first, even if another comes free sooner.
  return readers.front().lock();
}

Result<std::shared_ptr<ContentIndex>> open(std::string_view dir) {
  TRY(with_context(platform::create_dirs(dir), "create {}", dir));
  const std::string path = platform::join_path(dir, "content.db");

  auto index = std::make_shared<ContentIndex>();
  Connection writer = TRY(open_writer(path));
  index->docs = TRY(count_files(writer));
  *index->writer.lock() = std::move(writer);
  for (auto& slot : index->readers) {
    Connection reader = TRY(Connection::open(path, Connection::Access::ReadOnly));
    reader.set_busy_timeout(BUSY_TIMEOUT);
    *slot.lock() = std::move(reader);
  }
  return index;
}

Result<FileMap> load_files(ContentIndex& index) {
  const auto reader = index.reader();
  auto rows = TRY(reader->prepare("SELECT path, mtime, size FROM files"));
  FileMap files;
  while (TRY(rows.step())) {
    const std::string_view key = TRY(rows.text(0));
    const int64_t mtime = TRY(rows.integer(1));
    const int64_t size = TRY(rows.integer(2));
    // A negative size becomes 0; cast directly, -1 would turn into 2^64 - 1.
    files[std::string(key)] = {mtime, static_cast<uint64_t>(std::max<int64_t>(size, 0))};
  }
  return files;
}

Result<> clear(ContentIndex& index) {
  const auto writer = index.writer.lock();
  const Result<> emptied = writer->execute(
      fmt::format("BEGIN; DELETE FROM files; DROP TABLE IF EXISTS docs; {}; COMMIT;", CREATE_DOCS));
  if (!emptied) {
    // A statement that fails midway leaves the transaction open, and the next BEGIN on this
    // connection would fail.
    writer->roll_back();
    return fail(emptied.error());
  }
  // VACUUM cannot run inside a transaction, so it follows the COMMIT. If it fails, the tables are
  // empty all the same and only disk space stays taken.
  if (const Result<> vacuumed = writer->execute("VACUUM"); !vacuumed) {
    LOG.debug("content index: vacuum failed: {}", vacuumed.error());
  }
  index.docs = 0;
  // Raised after the commit: a thread that sees the new generation and reloads must not find the
  // old rows.
  ++index.clears;
  return {};
}

}  // namespace ruze::content::index
