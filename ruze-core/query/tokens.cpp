#include "ruze-core/query/tokens.h"

#include <optional>

#include "ruze-base/ascii.h"
#include "ruze-base/unicode.h"
#include "ruze-base/utf.h"

namespace ruze::core::query {
namespace {

std::optional<Token::Kind> operator_of(char32_t character) {
  if (character == '|') return Token::Kind::Or;
  if (character == '!') return Token::Kind::Not;
  if (character == '<') return Token::Kind::Open;
  if (character == '>') return Token::Kind::Close;
  return std::nullopt;
}

// Whether the word so far is "regex:", alone or behind other modifiers.
bool starts_pattern(std::string_view word) {
  constexpr std::string_view REGEX = "regex:";
  if (word.size() < REGEX.size()) return false;
  const size_t start = word.size() - REGEX.size();
  return (start == 0 || word[start - 1] == ':') &&
         ascii::equals_ignoring_case(word.substr(start), REGEX);
}

// "<" and ">" belong to a word where they compare, as in "size:>=1mb".
bool ends_word(char32_t character, std::string_view word) {
  if (character != '<' && character != '>') return character == '|';
  return word.empty() || !std::string_view(":<=>").contains(word.back());
}

// Reads the word at `at`, and moves `at` past it.
Token read_word(std::string_view text, size_t& at) {
  Token word{Token::Kind::Word, at};
  bool quoted = false, in_pattern = false;
  while (at < text.size()) {
    const DecodedChar next = decode_utf8(text, at);
    if (next.value == '"') {
      quoted = !quoted;
      if (word.quote_at == UNQUOTED) word.quote_at = word.text.size();
    } else {
      if (!quoted && is_whitespace(next.value)) break;
      if (!quoted && !in_pattern && ends_word(next.value, word.text)) break;
      word.text += text.substr(at, next.size);
      in_pattern = in_pattern || (word.quote_at == UNQUOTED && starts_pattern(word.text));
    }
    at += next.size;
  }
  word.written = text.substr(word.start, at - word.start);
  return word;
}

}  // namespace

std::vector<Token> tokenize(std::string_view text) {
  std::vector<Token> tokens;
  for (size_t at = 0; at < text.size();) {
    const DecodedChar next = decode_utf8(text, at);
    if (is_whitespace(next.value)) {
      at += next.size;
    } else if (const auto kind = operator_of(next.value)) {
      tokens.push_back({*kind, at++});
    } else {
      tokens.push_back(read_word(text, at));
    }
  }
  return tokens;
}

}  // namespace ruze::core::query
