/*
 * Converts between UTF-8 and UTF-16 and repairs what is broken on the way. `decode_utf8` is the
 * one place that judges a sequence; validation, repair and conversion to UTF-16 step through the
 * text by the size it returns. As that size is at least 1 even for broken input, those loops
 * always end.
 */
#include "ruze-base/utf.h"

#include <cstdint>
#include <cstring>

namespace ruze {
namespace {

// What a first byte allows. The narrowed range of the second byte is what rules out overlong
// forms, surrogates and values beyond Unicode.
struct Sequence {
  size_t size;
  uint8_t second_min = 0x80;
  uint8_t second_max = 0xBF;
};

Sequence sequence_of(uint8_t first) {
  // 0x80 to 0xBF can only continue a character, 0xC0 and 0xC1 could only begin overlong forms, and
  // bytes above 0xF4 lead beyond Unicode. Size 0 marks them all.
  if (first < 0xC2 || first > 0xF4) return {0};
  if (first < 0xE0) return {2};
  if (first == 0xE0) return {3, 0xA0};
  if (first == 0xED) return {3, 0x80, 0x9F};
  if (first < 0xF0) return {3};
  // A lower second byte would be overlong: F0 8F BF BF would spell U+FFFF, which fits in three
  // bytes.
  if (first == 0xF0) return {4, 0x90};
  if (first == 0xF4) return {4, 0x80, 0x8F};
  return {4};
}

}  // namespace

DecodedChar decode_utf8(std::string_view text, size_t offset) {
  const auto first = static_cast<uint8_t>(text[offset]);
  if (first < 0x80) return {first, 1, true};
  auto [size, min, max] = sequence_of(first);
  if (size == 0) return {REPLACEMENT_CHARACTER, 1, false};
  // Drops the length marker of the first byte: for three bytes the mask is 0x7F >> 3 = 0x0F, which
  // turns E2 into 2.
  char32_t value = first & (0x7F >> size);
  for (size_t i = 1; i < size; ++i) {
    // Past the end a zero stands in, which no range admits, so a cut-off sequence fails like a
    // broken one.
    const auto next = offset + i < text.size() ? static_cast<uint8_t>(text[offset + i]) : 0;
    // The offending byte is not consumed: E2 82 followed by `z` gives size 2, and `z` is then
    // decoded afresh.
    if (next < min || next > max) return {REPLACEMENT_CHARACTER, i, false};
    value = value << 6 | (next & 0x3F);
    min = 0x80;
    max = 0xBF;
  }
  return {value, size, true};
}

DecodedChar decode_utf8_before(std::string_view text, size_t end) {
  size_t start = end - 1;
  while (start > 0 && end - start < 4 && is_utf8_continuation(text[start])) --start;
  // The view is cut at `end` so that the decoder cannot take bytes beyond it.
  const DecodedChar found = decode_utf8(text.substr(0, end), start);
  // What was decoded must reach `end` exactly. In `a` followed by 80 the search starts at `a`,
  // which ends one byte short, so the stray byte alone is reported as invalid.
  return start + found.size == end ? found : DecodedChar{REPLACEMENT_CHARACTER, 1, false};
}

void append_utf8(std::string& out, char32_t character) {
  if (character < 0x80) return out.push_back(static_cast<char>(character));
  if (character > 0x10FFFF || is_high_surrogate(character) || is_low_surrogate(character)) {
    character = REPLACEMENT_CHARACTER;
  }
  const int following = character < 0x800 ? 1 : character < 0x10000 ? 2 : 3;
  // The low byte of the shifted constant is the length marker: C0, E0 or F0 for one, two or three
  // following bytes. U+20AC has two, so E0 | 2 gives E2, and the loop adds 82 and AC.
  out.push_back(static_cast<char>(0xFF80 >> following | character >> 6 * following));
  for (int shift = 6 * (following - 1); shift >= 0; shift -= 6) {
    out.push_back(static_cast<char>(0x80 | (character >> shift & 0x3F)));
  }
}

bool is_valid_utf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const DecodedChar found = decode_utf8(text, at);
    if (!found.valid) return false;
    at += found.size;
  }
  return true;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  // Bytes before `copied` are already in `out`; valid runs are appended whole when a broken
  // sequence or the end is reached.
  size_t copied = 0;
  for (size_t at = 0; at < bytes.size();) {
    const DecodedChar found = decode_utf8(bytes, at);
    if (!found.valid) {
      out.append(bytes.substr(copied, at - copied));
      append_utf8(out, REPLACEMENT_CHARACTER);
      copied = at + found.size;
    }
    at += found.size;
  }
  out.append(bytes.substr(copied));
  return out;
}

std::string_view truncate_utf8(std::string_view text, size_t max_size) {
  if (text.size() <= max_size) return text;
  while (max_size > 0 && is_utf8_continuation(text[max_size])) --max_size;
  return text.substr(0, max_size);
}

void append_utf8(std::string& out, std::u16string_view units) {
  for (size_t at = 0; at < units.size(); ++at) {
    char32_t character = units[at];
    // A surrogate without its partner falls through unchanged, and the overload for one character
    // writes U+FFFD for it.
    if (is_high_surrogate(character) && at + 1 < units.size() && is_low_surrogate(units[at + 1])) {
      character = combine_surrogates(character, units[++at]);
    }
    append_utf8(out, character);
  }
}

std::string to_utf8(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  append_utf8(out, units);
  return out;
}

std::u16string to_utf16(std::string_view text) {
  std::u16string out;
  // Enough for any input, since no sequence yields more units than it has bytes.
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const DecodedChar found = decode_utf8(text, at);
    at += found.size;
    if (found.value < 0x10000) {
      out.push_back(static_cast<char16_t>(found.value));
    } else {
      out.push_back(static_cast<char16_t>(0xD800 + ((found.value - 0x10000) >> 10)));
      // Subtracting 0x10000 would not change the low ten bits. U+1F600 becomes D83D DE00.
      out.push_back(static_cast<char16_t>(0xDC00 + (found.value & 0x3FF)));
    }
  }
  return out;
}

std::string utf16le_to_utf8(std::string_view bytes) {
  // Most names are ASCII, and a volume scan converts millions of them.
  std::string out(bytes.size() / 2, '\0');
  int beyond_ascii = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = bytes[2 * i];
    // Stays zero only if each unit is below 0x80: a set top bit in the low byte, or any bit in the
    // high byte, is remembered.
    beyond_ascii |= (bytes[2 * i] & 0x80) | bytes[2 * i + 1];
  }
  if (beyond_ascii == 0) return out;
  std::u16string units(out.size(), u'\0');
  // Copied because the bytes may lie at any alignment; the units keep their values only on a
  // little-endian machine.
  std::memcpy(units.data(), bytes.data(), 2 * units.size());
  return to_utf8(units);
}

}  // namespace ruze
