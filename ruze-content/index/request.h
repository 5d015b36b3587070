// What the application asks of the content indexer. Plain values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ruze::content {

// A document that is offered for indexing.
struct ContentCandidate {
  std::string path;   // as the file index spells it
  int64_t mtime = 0;  // file time; only compared for equality
  uint64_t size = 0;
};

// Each item is indexed if it is new or has changed. With `roots` this is a full sync: the items are
// all the documents under those folders, and any other document indexed under them is deleted.
struct Candidates {
  std::vector<ContentCandidate> items;
  std::optional<std::vector<std::string>> roots;
};

// Files or folders that are gone: every document at or under one of them is deleted.
struct Removed {
  std::vector<std::string> paths;
};

using ContentRequest = std::variant<Candidates, Removed>;

}  // namespace ruze::content
