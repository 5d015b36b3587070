// The piece of a document's head that is shown beside a hit. Any thread.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ruze::content::index {

// The character in lower case and, for the Latin letters of Europe, without its diacritic.
char32_t fold_char(char32_t character);

// The folded words of a search text, each once, the longest first.
std::vector<std::u32string> search_words(std::string_view text);

// About 80 characters on either side of the first of the words in `head`, or the start of `head`
// when it has none of them. A cut falls between words where it can, and is marked with "…".
std::string make_snippet(std::string_view head, std::span<const std::u32string> words);

}  // namespace ruze::content::index
