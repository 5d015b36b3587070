// Character classes and letter case of ASCII alone, whatever the locale. Any thread.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace ruze::ascii {

// These take a byte or a whole character.
constexpr bool is_ascii(char32_t c) { return c < 0x80; }
constexpr bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }
constexpr bool is_upper(char32_t c) { return c >= 'A' && c <= 'Z'; }
constexpr bool is_lower(char32_t c) { return c >= 'a' && c <= 'z'; }
constexpr bool is_letter(char32_t c) { return is_upper(c) || is_lower(c); }
constexpr bool is_alphanumeric(char32_t c) { return is_letter(c) || is_digit(c); }

// Nothing for other characters, which keeps them apart from the digit 0. For 'b' it is 98 - 97 +
// 10 = 11.
constexpr std::optional<unsigned> hex_value(char32_t c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

// A byte of a multi-byte UTF-8 character is outside A to Z, even where char is signed and it
// widens to a huge value, so it stays as it is.
constexpr char to_lower(char c) { return is_upper(c) ? static_cast<char>(c + ('a' - 'A')) : c; }
constexpr char to_upper(char c) { return is_lower(c) ? static_cast<char>(c - ('a' - 'A')) : c; }

inline std::string to_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = to_lower(c);
  return out;
}

inline std::string to_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = to_upper(c);
  return out;
}

// Texts of different lengths are never equal. Letters beyond ASCII must match byte for byte: "Ą"
// and "ą" differ.
constexpr bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return to_lower(x) == to_lower(y); });
}

// substr stops at the end of a shorter text, which then fails on length; an empty prefix fits any
// text.
constexpr bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return equals_ignoring_case(text.substr(0, prefix.size()), prefix);
}

}  // namespace ruze::ascii
