// content.db: the table `files` describes each document, the full-text table `docs` holds its
// words. Any thread; searches read the last commit and never wait for a write.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "ruze-base/guarded.h"
#include "ruze-base/result.h"
#include "ruze-content/index/sqlite.h"

namespace ruze::content::index {

// The open database, shared by the indexer and the searches.
struct ContentIndex {
  // A read-only connection for one query: the first that is free.
  Guarded<sqlite::Connection>::Guard reader();

  // Declared first, so closed last: only it can fold the write-ahead log back into the file.
  Guarded<sqlite::Connection> writer;
  std::array<Guarded<sqlite::Connection>, 2> readers;
  std::atomic<uint64_t> docs = 0;    // the number of documents
  std::atomic<uint64_t> clears = 0;  // the clear generation: how often `clear` has succeeded
};

// Stores a document, or replaces what is stored under the key of its path.
struct Upsert {
  std::string path;  // in its own letter case
  std::string text;
  int64_t mtime = 0;
  uint64_t size = 0;
};

struct Remove {
  std::string key;  // the path, lower-cased
};

using WriteOp = std::variant<Upsert, Remove>;

// The key of the document that an operation is about.
std::string key_of(const WriteOp& op);

// What tells one version of a file from another.
struct FileStamp {
  int64_t mtime = 0;
  uint64_t size = 0;

  bool operator==(const FileStamp&) const = default;
};

using FileMap = std::unordered_map<std::string, FileStamp>;  // by key

// Opens content.db in `dir`, creating the folder, the file and the tables as needed.
Result<std::shared_ptr<ContentIndex>> open(std::string_view dir);

// Stores all of the operations, in order, or none. Gives the clear generation they went into.
Result<uint64_t> apply_batch(ContentIndex& index, std::span<const WriteOp> batch);

Result<FileMap> load_files(ContentIndex& index);

// Empties the database. An indexer that runs on it notices at its next request.
Result<> clear(ContentIndex& index);

}  // namespace ruze::content::index
