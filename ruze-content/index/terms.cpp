/*
 * Cuts search text into views of that same text, without copying, so the results live no longer
 * than the text does. Both functions shorten a view from the front with `take_while`, which
 * decodes one UTF-8 character at a time and so never cuts inside one.
 */
#include "ruze-content/index/terms.h"

#include "ruze-base/strings.h"
#include "ruze-base/unicode.h"
#include "ruze-base/utf.h"

namespace ruze::content::index {
namespace {

// Takes the characters that `belongs` accepts off the front of `text`.
template <class Predicate>
std::string_view take_while(std::string_view& text, Predicate belongs) {
  size_t size = 0;
  while (size < text.size()) {
    const DecodedChar next = decode_utf8(text, size);
    if (!belongs(next.value)) break;
    size += next.size;
  }
  const std::string_view taken = text.substr(0, size);
  text.remove_prefix(size);
  return taken;
}

bool take_quote(std::string_view& text) {
  if (!text.starts_with('"')) return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

std::vector<Term> query_terms(std::string_view text) {
  std::vector<Term> terms;
  while (!(text = trim_start(text)).empty()) {
    if (take_quote(text)) {
      terms.push_back({take_while(text, [](char32_t c) { return c != '"'; })});
      // An unclosed phrase has run to the end of the text, and then there is no quote to take.
      take_quote(text);
    } else {
      const auto word = take_while(text, [](char32_t c) { return c != '"' && !is_whitespace(c); });
      // "foo*" gives "foo" as a prefix, and a lone "*" gives an empty text as a prefix.
      terms.push_back({strip_trailing(word, "*"), word.ends_with('*')});
    }
  }
  return terms;
}

std::vector<std::string_view> alphanumeric_runs(std::string_view term) {
  std::vector<std::string_view> runs;
  while (true) {
    take_while(term, [](char32_t c) { return !is_alphanumeric(c); });
    // Tested after the separators are gone, so "a-b!" gives "a" and "b" and no empty run at the
    // end.
    if (term.empty()) return runs;
    runs.push_back(take_while(term, is_alphanumeric));
  }
}

}  // namespace ruze::content::index
