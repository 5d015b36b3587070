/*
 * Cuts a short excerpt around the earliest search word in the beginning of a document, and
 * prepares the words for that search. Text and words are both folded to lower-case letters without
 * accents, so that they compare equal. Folding turns one character into exactly one, so a position
 * found in the folded text is valid in the original, from which the excerpt is copied.
 */
#include "ruze-content/index/snippet.h"

#include <algorithm>
#include <array>

#include "ruze-base/unicode.h"
#include "ruze-base/utf.h"
#include "ruze-content/index/terms.h"

namespace ruze::content::index {
namespace {

constexpr size_t CONTEXT = 80;    // characters on either side of a hit
constexpr size_t CUT_SLACK = 15;  // how far a cut moves to reach whitespace
constexpr std::string_view ELLIPSIS = "…";

// Each plain letter, followed by the letters that fold to it.
constexpr std::u32string_view ACCENTED[] = {
    U"aàáâãäåāăą", U"cçćĉċč", U"dðďđ",        U"eèéêëēĕėęě", U"gĝğġģ",      U"hĥħ",  U"iìíîïĩīĭįı",
    U"jĵ",         U"kķĸ",    U"lĺļľŀł",      U"nñńņňŉŋ",    U"oòóôõöøōŏő", U"rŕŗř", U"sśŝşš",
    U"tţťŧ",       U"wŵ",     U"uùúûüũūŭůűų", U"yýÿŷ",       U"zźżž",
};
constexpr size_t LATIN_END = 0x180;

// Only the first character of the lowered text is used, which keeps the length unchanged. For
// example, Ÿ (U+0178) is lowered to ÿ, found in the row of y and returned as y.
char32_t fold_without_table(char32_t character) {
  std::string lowered;
  append_lower(lowered, character);
  const char32_t lower = decode_utf8(lowered).value;
  if (lower >= LATIN_END) return lower;
  for (const std::u32string_view letters : ACCENTED) {
    if (letters.contains(lower)) return letters.front();
  }
  return lower;
}

std::u32string decode(std::string_view text) {
  std::u32string characters;
  characters.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const DecodedChar next = decode_utf8(text, at);
    characters += next.value;
    at += next.size;
  }
  return characters;
}

std::u32string fold(std::u32string characters) {
  for (char32_t& character : characters) character = fold_char(character);
  return characters;
}

struct Window {
  size_t start;
  size_t end;
};

// A word that does not occur gives npos, which is never below `first`, so it is skipped; with no
// hit the window is the first 160 characters. A word of 5 characters at 200 gives 120 to 285, one
// at 30 gives 0 to 115, both cut off at the end of the text.
Window window_around_first_hit(std::u32string_view folded, std::span<const std::u32string> words) {
  Window window{0, 2 * CONTEXT};
  size_t first = std::u32string_view::npos;
  for (const std::u32string& word : words) {
    const size_t at = folded.find(word);
    if (word.empty() || at >= first) continue;
    first = at;
    window = {at - std::min(at, CONTEXT), at + word.size() + CONTEXT};
  }
  window.end = std::min(window.end, folded.size());
  return window;
}

// Moves each cut inwards to the nearest whitespace, which is left out: a start of 120 with a space
// at 123 becomes 124, an end of 100 with a space at 95 becomes 95. Without whitespace within reach
// the cut stays inside the word. CUT_SLACK must stay below CONTEXT, or a cut could run into the
// hit.
Window shrink_to_whitespace(std::u32string_view characters, Window window) {
  if (window.start > 0) {
    const auto edge = characters.substr(window.start, CUT_SLACK);
    const auto space = std::ranges::find_if(edge, is_whitespace);
    if (space != edge.end()) window.start += space - edge.begin() + 1;
  }
  if (window.end < characters.size()) {
    const size_t reach = std::min(CUT_SLACK, window.end - window.start);
    const auto edge = characters.substr(window.end - reach, reach);
    const auto space = std::find_if(edge.rbegin(), edge.rend(), is_whitespace);
    if (space != edge.rend()) window.end -= space - edge.rbegin() + 1;
  }
  return window;
}

}  // namespace

// The table is filled once, on the first call, and spares most Latin text the lowering and the
// search through the rows.
char32_t fold_char(char32_t character) {
  static const auto latin = [] {
    std::array<char32_t, LATIN_END> table{};
    for (char32_t c = 0; c < LATIN_END; ++c) table[c] = fold_without_table(c);
    return table;
  }();
  return character < LATIN_END ? latin[character] : fold_without_table(character);
}

std::vector<std::u32string> search_words(std::string_view text) {
  std::vector<std::u32string> words;
  for (const std::string_view run : alphanumeric_runs(text)) {
    std::u32string word = fold(decode(run));
    // Compared after folding, so "Café cafe" yields one word.
    if (std::ranges::find(words, word) == words.end()) words.push_back(std::move(word));
  }
  // Longest first: when "in" and "index" hit at the same place, the first in the list sets the end
  // of the window, which then leaves full context after the longer word.
  std::ranges::stable_sort(words, std::greater(), [](const auto& word) { return word.size(); });
  return words;
}

std::string make_snippet(std::string_view head, std::span<const std::u32string> words) {
  const std::u32string characters = decode(head);
  const Window window =
      shrink_to_whitespace(characters, window_around_first_hit(fold(characters), words));

  std::string snippet(window.start > 0 ? ELLIPSIS : "");
  for (size_t at = window.start; at < window.end; ++at) append_utf8(snippet, characters[at]);
  // Trailing whitespace goes before the ellipsis is added, so that the ellipsis follows the last
  // word directly.
  snippet.resize(trim_end(snippet).size());
  if (window.end < characters.size()) snippet += ELLIPSIS;
  return snippet;
}

}  // namespace ruze::content::index
