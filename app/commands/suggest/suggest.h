// Completions for the search box: recent queries, then whatever fits the word at the cursor. Any
// thread that holds no lock of the state.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/state/state.h"
#include "ruze-base/json/writer.h"

namespace ruze::app {

struct Suggestion {
  std::string label;
  std::string insert;     // replaces the text from `start` to `end`
  std::string_view kind;  // "history", "keyword", "ext", "folder" or "name"
  uint64_t start;         // these two in UTF-16 units
  uint64_t end;
};

void write_json(json::Writer& out, const Suggestion& suggestion);

std::vector<Suggestion> suggest(AppState& state, std::string_view text, uint64_t cursor);

}  // namespace ruze::app
