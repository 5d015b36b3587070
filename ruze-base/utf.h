// UTF-8, in which the program holds all text, and UTF-16, in which Windows does. Any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ruze {

inline constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

constexpr bool is_utf8_continuation(char byte) { return (byte & 0xC0) == 0x80; }
constexpr bool is_high_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool is_low_surrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
constexpr char32_t combine_surrogates(char32_t high, char32_t low) {
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

struct DecodedChar {
  char32_t value;  // U+FFFD when not valid
  size_t size;     // at least 1; when not valid, the longest start of a valid sequence
  bool valid;
};

// The character that starts at `offset`, which must lie inside `text`.
DecodedChar decode_utf8(std::string_view text, size_t offset = 0);
// The character that ends at `end`, which must be above 0.
DecodedChar decode_utf8_before(std::string_view text, size_t end);

// Surrogates and values beyond Unicode are written as U+FFFD.
void append_utf8(std::string& out, char32_t character);

bool is_valid_utf8(std::string_view text);
// `bytes` with U+FFFD for every invalid sequence.
std::string utf8_lossy(std::string_view bytes);
// The longest start of `text` that has at most `max_size` bytes and cuts no character.
std::string_view truncate_utf8(std::string_view text, size_t max_size);

// Unpaired surrogates and invalid sequences become U+FFFD.
void append_utf8(std::string& out, std::u16string_view units);
std::string to_utf8(std::u16string_view units);
std::u16string to_utf16(std::string_view text);
// From little-endian units at any alignment, as they lie in a record. An odd last byte is dropped.
std::string utf16le_to_utf8(std::string_view bytes);

}  // namespace ruze
