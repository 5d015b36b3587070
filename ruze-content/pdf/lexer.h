// Cuts PDF syntax into tokens: the file itself, object streams, page contents and character maps.
// No input makes it fail. A lexer belongs to one thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ruze-base/stop_flag.h"

namespace ruze::content::pdf {

// What each byte is to the syntax, looked up rather than compared: page contents are read a
// gigabyte at a time.
enum class ByteClass : uint8_t { Regular, Space, Delimiter };
inline constexpr std::array<ByteClass, 256> BYTE_CLASSES = [] {
  std::array<ByteClass, 256> classes{};
  for (const char c : std::string_view(" \n\r\t\f\0", 6)) {
    classes[static_cast<uint8_t>(c)] = ByteClass::Space;
  }
  for (const char c : std::string_view("()<>[]{}/%")) {
    classes[static_cast<uint8_t>(c)] = ByteClass::Delimiter;
  }
  return classes;
}();
constexpr ByteClass byte_class(char c) { return BYTE_CLASSES[static_cast<uint8_t>(c)]; }

constexpr bool is_space(char c) { return byte_class(c) == ByteClass::Space; }
constexpr bool is_delimiter(char c) { return byte_class(c) == ByteClass::Delimiter; }

// Whether a word that has reached `position` ends there.
constexpr bool ends_word(std::string_view bytes, size_t position) {
  return position >= bytes.size() || byte_class(bytes[position]) != ByteClass::Regular;
}

// The first position from `position` on that holds no whitespace, or the end.
constexpr size_t skip_spaces(std::string_view bytes, size_t position) {
  // Every whitespace byte is at most a space, which most bytes are not: one comparison tells.
  while (position < bytes.size() && static_cast<uint8_t>(bytes[position]) <= ' ' &&
         is_space(bytes[position])) {
    ++position;
  }
  return position;
}

// Appends the bytes that pairs of hexadecimal digits stand for. Everything else is passed over, and
// a lone last digit is a high nibble.
void decode_hex(std::string_view digits, std::string& out);

struct Token {
  enum class Kind {
    Integer,
    Real,
    Name,
    String,
    ArrayStart,
    ArrayEnd,
    DictStart,
    DictEnd,
    Keyword,
    End,
  };

  Kind kind;
  // A keyword lies in the input. A name or string, decoded, lasts until the next token is read.
  std::string_view bytes;
  int64_t integer = 0;
  double real = 0;

  bool is_keyword(std::string_view keyword) const {
    return kind == Kind::Keyword && bytes == keyword;
  }
};

class Lexer {
 public:
  // Borrows both. Once `stop` is requested the input seems to end, and with it every loop over it:
  // at once, or within `STOP_CHECK_TOKENS` tokens.
  Lexer(std::string_view bytes, const StopFlag& stop, size_t position = 0)
      : bytes_(bytes), stop_(stop), position_(position) {}

  // In the header, for the tokens that make most of a page's content: numbers and operators.
  [[gnu::always_inline]] Token next_token() {
    // The last string is no longer needed, and a huge one should not outlast it. (Assigning an
    // empty string would keep its buffer.)
    if (decoded_.capacity() > MAX_KEPT_CAPACITY) std::string().swap(decoded_);
    if (tokens_++ % STOP_CHECK_TOKENS == 0 && stop_.requested()) position_ = bytes_.size();
    // On copies, which stay in registers: a token is a few instructions.
    const std::string_view bytes = bytes_;
    const size_t start = skip_spaces(bytes, position_);
    position_ = start;
    if (start >= bytes.size()) return {Kind::End};
    if (byte_class(bytes[start]) == ByteClass::Regular) {
      size_t end = start;
      int64_t value = 0;
      for (; end < bytes.size() && is_digit(bytes[end]) && end - start < MAX_QUICK_DIGITS; ++end) {
        value = value * 10 + (bytes[end] - '0');
      }
      // Digits alone, as long as an int64_t surely holds them.
      if (end > start && (end == bytes.size() || !is_numeric(bytes[end]))) {
        position_ = end;
        return {.kind = Kind::Integer, .integer = value};
      }
      if (!is_numeric(bytes[start])) {
        while (!ends_word(bytes, end)) ++end;
        position_ = end;
        return {Kind::Keyword, bytes.substr(start, end - start)};
      }
    }
    return next_other_token();
  }
  void skip_spaces_and_comments();

  size_t position() const { return position_; }
  void seek(size_t position) { position_ = position; }
  std::string_view rest() const { return bytes_.substr(position_); }

 private:
  using Kind = Token::Kind;

  static constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
  static constexpr bool is_numeric(char c) {
    return is_digit(c) || c == '+' || c == '-' || c == '.';
  }

  bool at_end() const { return position_ >= bytes_.size(); }
  bool skip(char expected);
  std::string_view take_word() {
    const size_t start = position_;
    while (!ends_word(bytes_, position_)) ++position_;
    return bytes_.substr(start, position_ - start);
  }

  Token next_other_token();

  size_t literal_string_end() const;
  Token read_literal_string();
  void read_escape();
  Token read_hex_string();
  Token read_name();
  Token read_number();

  static constexpr size_t MAX_KEPT_CAPACITY = 4096;
  // So many digits make no more than an int64_t holds.
  static constexpr size_t MAX_QUICK_DIGITS = 18;
  // Asking for every token would cost as much as reading it.
  static constexpr size_t STOP_CHECK_TOKENS = 1024;

  std::string_view bytes_;
  const StopFlag& stop_;
  size_t position_;
  size_t tokens_ = 0;
  std::string decoded_;
};

}  // namespace ruze::content::pdf
