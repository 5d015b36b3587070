/*
 * Walks the text with a single index, `at_`, that only moves forward. `peek` skips white space and
 * `scalar` picks the token's reader by its first byte; inside a token no white space is skipped. A
 * fault takes its position from `at_` at the moment it is made, so whether a byte is taken before
 * or after a check decides the column that users see.
 */
#include "ruze-base/json/scanner.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "ruze-base/ascii.h"
#include "ruze-base/strings.h"
#include "ruze-base/utf.h"

namespace ruze::json {
namespace {

constexpr std::string_view DIGITS = "0123456789";
constexpr std::string_view EOF_IN_VALUE = "EOF while parsing a value";

}  // namespace

std::optional<char> Scanner::peek() {
  while (take_if(" \t\n\r")) continue;
  if (at_ == text_.size()) return std::nullopt;
  return text_[at_];
}

std::unexpected<Error> Scanner::fault(std::string_view message) const {
  if (positions_ == Positions::Omit) return fail("{}", message);
  const std::string_view taken = text_.substr(0, at_);
  const size_t line_start = taken.rfind('\n') + 1;
  return fail("{} at line {} column {}", message, std::ranges::count(taken, '\n') + 1,
              at_ - line_start);
}

// At the end there is no byte to take. `at_` must not pass the size, because the tests for the end
// compare with `==`.
std::unexpected<Error> Scanner::fault_ahead(std::string_view message) {
  if (at_ < text_.size()) advance();
  return fault(message);
}

bool Scanner::take_if(std::string_view any_of) {
  if (at_ == text_.size() || !any_of.contains(text_[at_])) return false;
  advance();
  return true;
}

Result<Value> Scanner::scalar() {
  const std::optional<char> first = peek();
  if (!first) return fault(EOF_IN_VALUE);
  if (*first == '"') return Value(TRY(string()));
  if (*first == '-' || ascii::is_digit(*first)) return number();
  if (*first == 't') return literal("true", true);
  if (*first == 'f') return literal("false", false);
  if (*first == 'n') return literal("null", nullptr);
  return fault_ahead("expected value");
}

// Takes each letter before comparing it, so the fault falls on the wrong letter. What follows the
// word is left to the caller.
Result<Value> Scanner::literal(std::string_view word, Value value) {
  for (const char letter : word) {
    if (at_ == text_.size()) return fault(EOF_IN_VALUE);
    if (text_[at_++] != letter) return fault("expected ident");
  }
  return value;
}

Result<> Scanner::digits() {
  if (at_ == text_.size()) return fault(EOF_IN_VALUE);
  if (!take_if(DIGITS)) return fault_ahead("invalid number");
  while (take_if(DIGITS)) continue;
  return {};
}

// A leading zero must stand alone: `0.5` is read, `01` is a fault.
Result<Value> Scanner::number() {
  const size_t start = at_;
  take_if("-");
  if (!take_if("0")) {
    TRY(digits());
  } else if (take_if(DIGITS)) {
    return fault("invalid number");
  }
  if (take_if(".")) TRY(digits());
  if (take_if("eE")) {
    take_if("+-");
    TRY(digits());
  }
  const std::string_view text = text_.substr(start, at_ - start);
  // The order sets the kind: unsigned first, then signed for negatives, then double for fractions,
  // exponents and integers too large for 64 bits.
  if (const auto whole = parse_number<uint64_t>(text)) return Value(*whole);
  // "-0" is no integer: only a double keeps its sign.
  if (const auto whole = parse_number<int64_t>(text); whole && *whole != 0) return Value(*whole);
  if (const auto real = parse_real(text)) return Value(*real);
  return fault("number out of range");
}

Result<char> Scanner::take_string_byte() {
  if (at_ == text_.size()) return fault("EOF while parsing a string");
  return text_[at_++];
}

Result<std::string> Scanner::string() {
  advance();
  std::string out;
  for (char byte = 0; (byte = TRY(take_string_byte())) != '"';) {
    // The cast in the next test matters where `char` is signed: bytes from 0x80 up would be
    // negative and count as control characters.
    if (byte == '\\') {
      TRY(escape(out));
    } else if (static_cast<uint8_t>(byte) < 0x20) {
      return fault(R"(control character (\u0000-\u001F) found while parsing a string)");
    } else {
      out += byte;
    }
  }
  // Checked once over the whole string, so the fault falls on the closing quote.
  if (!is_valid_utf8(out)) return fault("invalid unicode code point");
  return out;
}

Result<> Scanner::escape(std::string& out) {
  // Parallel tables: `n` is at index 5 in the first, the newline at index 5 in the second.
  constexpr std::string_view LETTERS = "\"\\/bfnrt";
  constexpr std::string_view MEANINGS = "\"\\/\b\f\n\r\t";
  const char letter = TRY(take_string_byte());
  if (letter == 'u') {
    append_utf8(out, TRY(unicode_escape()));
  } else if (const size_t at = LETTERS.find(letter); at != std::string_view::npos) {
    out += MEANINGS[at];
  } else {
    return fault("invalid escape");
  }
  return {};
}

Result<char32_t> Scanner::unicode_escape() {
  constexpr std::string_view LONE_SURROGATE = "lone leading surrogate in hex escape";
  const char32_t first = TRY(hex_unit());
  if (is_low_surrogate(first)) return fault(LONE_SURROGATE);
  if (!is_high_surrogate(first)) return first;
  for (const char expected : {'\\', 'u'}) {
    if (TRY(take_string_byte()) != expected) return fault("unexpected end of hex escape");
  }
  const char32_t second = TRY(hex_unit());
  if (!is_low_surrogate(second)) return fault(LONE_SURROGATE);
  return combine_surrogates(first, second);
}

Result<char32_t> Scanner::hex_unit() {
  char32_t unit = 0;
  for (int i = 0; i < 4; ++i) {
    const auto digit = ascii::hex_value(TRY(take_string_byte()));
    if (!digit) return fault("invalid escape");
    // Each digit shifts the earlier ones up four bits: `00e9` goes 0, 0, 0xE, 0xE9.
    unit = unit << 4 | *digit;
  }
  return unit;
}

}  // namespace ruze::json
