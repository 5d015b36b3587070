// What one word of a query means: a text to find, or a modifier with its value. Any thread.
#pragma once

#include <optional>
#include <string_view>

#include "ruze-core/query/query.h"
#include "ruze-core/query/tokens.h"

namespace ruze::core::query {

// A word, or what is left of it behind its modifiers.
struct Term {
  std::string_view text;
  std::string_view written;  // `text` as typed, with its double quotes
  size_t quote_at = UNQUOTED;
  size_t position = 0;  // in the query
  Toggles toggles;
  int modifier_depth = 0;
};

Parsed<Query> parse_term(const Term& term, const LocalDay& now);

// The size or date modifier that starts the token, with its colon. It carries over to the next
// alternative: "size:1mb|2mb" means two sizes.
std::optional<std::string_view> leading_modifier(const Token& token);

}  // namespace ruze::core::query
