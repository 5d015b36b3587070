// Cuts the text of a query into operators and words. Any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ruze::core::query {

inline constexpr size_t UNQUOTED = std::string_view::npos;

struct Token {
  enum class Kind { Or, Not, Open, Close, Word };

  Kind kind;
  size_t start;                // in the query
  std::string text;            // of a word, without its double quotes
  size_t quote_at = UNQUOTED;  // where in `text` the first of them stood
  std::string_view written;    // the word as typed, quotes and all
};

// The words' `written` views point into `text`.
std::vector<Token> tokenize(std::string_view text);

}  // namespace ruze::core::query
