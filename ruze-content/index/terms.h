// Cutting the text of a content search into words and phrases. Any thread.
#pragma once

#include <string_view>
#include <vector>

namespace ruze::content::index {

struct Term {
  std::string_view text;  // without its quotes or closing stars; may be empty
  bool prefix = false;    // a word that ended in a star
};

// A phrase runs from a double quote to the next one or to the end; a word ends at whitespace or at
// a double quote. No term holds a double quote.
std::vector<Term> query_terms(std::string_view text);

// The runs of letters and digits in a term.
std::vector<std::string_view> alphanumeric_runs(std::string_view term);

}  // namespace ruze::content::index
