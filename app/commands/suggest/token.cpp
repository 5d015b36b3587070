/*
 * Finds the word at the cursor by decoding from the start of the text, counting bytes for the
 * slice and UTF-16 units for the positions.
 */
#include "app/commands/suggest/token.h"

#include "ruze-base/unicode.h"
#include "ruze-base/utf.h"

namespace ruze::app {

Token token_at(std::string_view text, uint64_t cursor) {
  Token token;
  size_t first = 0;
  size_t at = 0;
  bool in_quotes = false;
  while (at < text.size()) {
    const DecodedChar next = decode_utf8(text, at);
    if (next.value == '"') in_quotes = !in_quotes;
    const bool separates = !in_quotes && is_whitespace(next.value);
    // A cursor right behind a word still belongs to it: "ab cd" with cursor 2 gives "ab".
    if (separates && token.end >= cursor) break;
    at += next.size;
    token.end += next.value > 0xFFFF ? 2 : 1;
    if (separates) {
      first = at;
      token.start = token.end;
    }
  }
  token.text = text.substr(first, at - first);
  return token;
}

}  // namespace ruze::app
