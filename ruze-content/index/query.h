// Searching content.db. Every word of the text must occur in a document: "a phrase" as consecutive
// words, word* as the start of a word. Nothing else in the text has a meaning, and a text without a
// letter or digit finds nothing. Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "ruze-base/result.h"
#include "ruze-content/index/database.h"

namespace ruze::content {

struct ContentHit {
  std::string display_path;  // in its own letter case
  std::string snippet;
  float score = 0;  // higher is better
};

namespace index {

// The keys (the lower-cased paths) of all documents that match.
Result<std::unordered_set<std::string>> matching_paths(ContentIndex& index, std::string_view text);

// The best `limit` documents that match, best first.
Result<std::vector<ContentHit>> duvoro(ContentIndex& index, std::string_view text, uint64_t limit);

// The FTS5 expression for a text, if it has a letter or digit.
std::optional<std::string> build_match_query(std::string_view text);

}  // namespace index
}  // namespace ruze::content
