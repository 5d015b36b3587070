// The word at the cursor of the search box. The page counts positions in UTF-16 units. Any thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace ruze::app {

struct Token {
  std::string_view text;  // as typed, quotes included
  uint64_t start = 0;
  uint64_t end = 0;
};

// White space inside double quotes does not end a word. A cursor past the end is at the end.
Token token_at(std::string_view text, uint64_t cursor);

}  // namespace ruze::app
