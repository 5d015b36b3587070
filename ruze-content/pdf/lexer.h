// Cuts PDF syntax into tokens: the file itself, object streams, page contents and character maps.
// No input makes it fail. A lexer belongs to one thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ruze-base/stop_flag.h"

namespace ruze::content::pdf {

constexpr bool is_space(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}
constexpr bool is_delimiter(char c) {
  return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' ||
         c == '}' || c == '/' || c == '%';
}

// Whether a word that has reached `position` ends there.
constexpr bool ends_word(std::string_view bytes, size_t position) {
  return position >= bytes.size() || is_space(bytes[position]) || is_delimiter(bytes[position]);
}

// The first position from `position` on that holds no whitespace, or the end.
constexpr size_t skip_spaces(std::string_view bytes, size_t position) {
  while (position < bytes.size() && is_space(bytes[position])) ++position;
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
  // Borrows both. Once `stop` is requested the input seems to end, and with it every loop over it.
  Lexer(std::string_view bytes, const StopFlag& stop, size_t position = 0)
      : bytes_(bytes), stop_(stop), position_(position) {}

  Token next_token();
  void skip_spaces_and_comments();

  size_t position() const { return position_; }
  void seek(size_t position) { position_ = position; }
  std::string_view rest() const { return bytes_.substr(position_); }

 private:
  bool at_end() const { return position_ >= bytes_.size(); }
  bool skip(char expected);
  std::string_view take_word();

  size_t literal_string_end() const;
  Token read_literal_string();
  void read_escape();
  Token read_hex_string();
  Token read_name();
  Token read_number();

  static constexpr size_t MAX_KEPT_CAPACITY = 4096;

  std::string_view bytes_;
  const StopFlag& stop_;
  size_t position_;
  std::string decoded_;
};

}  // namespace ruze::content::pdf
