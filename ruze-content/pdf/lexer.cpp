#include "ruze-content/pdf/lexer.h"

#include <charconv>
#include <cmath>

#include "ruze-base/ascii.h"
#include "ruze-base/strings.h"

namespace ruze::content::pdf {
namespace {

using Kind = Token::Kind;

// From here on, a number without a point is a real number all the same.
constexpr double LARGEST_INTEGER = 9e18;

constexpr bool is_sign(char c) { return c == '+' || c == '-'; }
constexpr bool is_octal(char c) { return c >= '0' && c <= '7'; }

// Digits with at most one point.
double decimal_value(std::string_view text) {
  double value = 0;
  const auto error = std::from_chars(text.data(), text.data() + text.size(), value).ec;
  if (error != std::errc::result_out_of_range) return value;
  return strip_leading(text, "0").starts_with('.') ? 0 : HUGE_VAL;
}

// Producers write such numbers as "--5", "5-3" and "1.5.3": what is sound at the start counts.
Token number_token(std::string_view run) {
  const bool negative = run.starts_with('-');
  size_t start = 0;
  while (start < run.size() && is_sign(run[start])) ++start;
  size_t end = start;
  bool has_point = false;
  for (; end < run.size() && !is_sign(run[end]) && !(has_point && run[end] == '.'); ++end) {
    has_point |= run[end] == '.';
  }
  if (!has_point) {
    const auto exact = parse_number<int64_t>(run.substr(run.starts_with('+') && start == 1));
    if (exact) return {.kind = Kind::Integer, .integer = *exact};
  }
  const double magnitude = decimal_value(run.substr(start, end - start));
  const double value = negative ? -magnitude : magnitude;
  if (has_point || magnitude >= LARGEST_INTEGER) return {.kind = Kind::Real, .real = value};
  return {.kind = Kind::Integer, .integer = static_cast<int64_t>(value)};
}

}  // namespace

void decode_hex(std::string_view digits, std::string& out) {
  bool starts_byte = true;
  for (const char digit : digits) {
    const auto value = ascii::hex_value(digit);
    if (!value) continue;
    if (starts_byte) out += '\0';
    out.back() = static_cast<char>(out.back() | (starts_byte ? *value << 4 : *value));
    starts_byte = !starts_byte;
  }
}

void Lexer::skip_spaces_and_comments() {
  for (position_ = skip_spaces(bytes_, position_); skip('%');) {
    while (!at_end() && bytes_[position_] != '\r' && bytes_[position_] != '\n') ++position_;
    position_ = skip_spaces(bytes_, position_);
  }
}

Token Lexer::next_other_token() {
  skip_spaces_and_comments();
  if (at_end()) return {Kind::End};
  const char first = bytes_[position_];
  if (is_numeric(first)) return read_number();
  if (!is_delimiter(first)) return {Kind::Keyword, take_word()};
  ++position_;
  if (first == '(') return read_literal_string();
  if (first == '/') return read_name();
  if (first == '[') return {Kind::ArrayStart};
  if (first == ']') return {Kind::ArrayEnd};
  if (first == '<') return skip('<') ? Token{Kind::DictStart} : read_hex_string();
  if (first == '>' && skip('>')) return {Kind::DictEnd};
  return {Kind::Keyword, bytes_.substr(position_ - 1, 1)};
}

bool Lexer::skip(char expected) {
  if (at_end() || bytes_[position_] != expected) return false;
  ++position_;
  return true;
}

// Past the parenthesis that closes a literal string begun before `position`, or the end.
size_t Lexer::literal_string_end() const {
  size_t at = position_;
  for (size_t depth = 1; at < bytes_.size(); ++at) {
    const char byte = bytes_[at];
    if (byte == '\\') {
      ++at;  // whatever it escapes
    } else if (byte == '(') {
      ++depth;
    } else if (byte == ')' && --depth == 0) {
      return at + 1;
    }
  }
  return bytes_.size();
}

Token Lexer::read_literal_string() {
  decoded_.clear();
  // At most as long as it is written; grown by doubling it could take twice that.
  decoded_.reserve(literal_string_end() - position_);
  for (size_t depth = 1; !at_end();) {
    const char byte = bytes_[position_++];
    if (byte == '(') ++depth;
    if (byte == ')' && --depth == 0) break;
    if (byte == '\\') {
      read_escape();
    } else if (byte == '\r') {
      skip('\n');
      decoded_ += '\n';
    } else {
      decoded_ += byte;
    }
  }
  return {Kind::String, decoded_};
}

void Lexer::read_escape() {
  constexpr std::string_view LETTERS = "nrtbf", CONTROLS = "\n\r\t\b\f";
  if (at_end()) return;
  const char byte = bytes_[position_++];
  if (is_octal(byte)) {
    int value = byte - '0';
    for (int digits = 1; digits < 3 && !at_end() && is_octal(bytes_[position_]); ++digits) {
      value = value * 8 + (bytes_[position_++] - '0');
    }
    decoded_ += static_cast<char>(value);
  } else if (byte == '\r') {
    skip('\n');
  } else if (byte != '\n') {
    const size_t letter = LETTERS.find(byte);
    decoded_ += letter == std::string_view::npos ? byte : CONTROLS[letter];
  }
}

Token Lexer::read_hex_string() {
  const std::string_view digits = rest().substr(0, rest().find('>'));
  position_ += digits.size();
  skip('>');
  decoded_.clear();
  decoded_.reserve(digits.size() / 2 + 1);
  decode_hex(digits, decoded_);
  return {Kind::String, decoded_};
}

Token Lexer::read_name() {
  const std::string_view word = take_word();
  if (!word.contains('#')) return {Kind::Name, word};
  decoded_.clear();
  for (size_t at = 0; at < word.size(); ++at) {
    const bool may_escape = word[at] == '#' && at + 2 < word.size();
    const auto escaped =
        may_escape ? parse_number<uint8_t>(word.substr(at + 1, 2), 16) : std::nullopt;
    decoded_ += escaped ? static_cast<char>(*escaped) : word[at];
    if (escaped) at += 2;
  }
  return {Kind::Name, decoded_};
}

Token Lexer::read_number() {
  const size_t start = position_;
  while (!at_end() && is_numeric(bytes_[position_])) ++position_;
  return number_token(bytes_.substr(start, position_ - start));
}

}  // namespace ruze::content::pdf
