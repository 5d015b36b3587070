/*
 * Classifies characters and lower-cases UTF-8 by binary search in sorted tables, without asking
 * the system's locale. Trimming decodes one character at a time from either end and narrows the
 * view. Lower-casing walks the text once, takes a short path for ASCII, and looks at both sides of
 * a capital sigma to choose its form.
 */
#include "ruze-base/unicode.h"

#include <algorithm>
#include <span>

#include "ruze-base/ascii.h"
#include "ruze-base/utf.h"

namespace ruze {
namespace {

// Both ends belong to the range. A table of ranges must be sorted and free of overlaps for
// `contains` to search it.
struct Range {
  char32_t first, last;
};
struct Mapping {
  char32_t from, to;
};

#include "unicode_tables.inc"

constexpr Range WHITE_SPACE[] = {
    {0x09, 0x0D},     {0x20, 0x20},     {0x85, 0x85},     {0xA0, 0xA0},     {0x1680, 0x1680},
    {0x2000, 0x200A}, {0x2028, 0x2029}, {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000}};

constexpr char32_t CAPITAL_I_WITH_DOT = 0x130;
constexpr char32_t CAPITAL_SIGMA = 0x3A3;
constexpr char32_t FINAL_SIGMA = 0x3C2;

// Finds the first range that ends at or after the character, which holds it only if it also starts
// no later. For 0x2010 in `WHITE_SPACE` that is 0x2028 to 0x2029, so the answer is no.
bool contains(std::span<const Range> ranges, char32_t character) {
  const auto found = std::ranges::lower_bound(ranges, character, {}, &Range::last);
  return found != ranges.end() && found->first <= character;
}

// Case-ignorable characters are stepped over; the first other one decides, and reaching the start
// of the text means no.
bool ends_with_cased(std::string_view text) {
  for (size_t end = text.size(); end > 0;) {
    const DecodedChar found = decode_utf8_before(text, end);
    if (!contains(CASE_IGNORABLE, found.value)) return contains(CASED, found.value);
    end -= found.size;
  }
  return false;
}

bool starts_with_cased(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const DecodedChar found = decode_utf8(text, at);
    if (!contains(CASE_IGNORABLE, found.value)) return contains(CASED, found.value);
    at += found.size;
  }
  return false;
}

}  // namespace

bool is_whitespace(char32_t character) {
  // No table entry lies between 0x20 and 0x85, so printable ASCII skips the search.
  return (character <= 0x20 || character >= 0x85) && contains(WHITE_SPACE, character);
}

bool is_alphanumeric(char32_t character) {
  return character < 0x80 ? ascii::is_alphanumeric(character) : contains(ALPHANUMERIC, character);
}

std::string_view trim_start(std::string_view text) {
  while (!text.empty()) {
    const DecodedChar found = decode_utf8(text);
    // A broken sequence decodes to U+FFFD, which is not white space, so trimming stops there and
    // keeps its bytes.
    if (!is_whitespace(found.value)) break;
    text.remove_prefix(found.size);
  }
  return text;
}

std::string_view trim_end(std::string_view text) {
  while (!text.empty()) {
    const DecodedChar found = decode_utf8_before(text, text.size());
    if (!is_whitespace(found.value)) break;
    text.remove_suffix(found.size);
  }
  return text;
}

std::string_view trim(std::string_view text) { return trim_end(trim_start(text)); }

void append_lower(std::string& out, char32_t character) {
  // Its lower case is two characters, which a `Mapping` cannot hold.
  if (character == CAPITAL_I_WITH_DOT) {
    out += "i\u0307";
    return;
  }
  const auto* found = std::ranges::lower_bound(LOWER_CASE, character, {}, &Mapping::from);
  const bool mapped = found != std::end(LOWER_CASE) && found->from == character;
  append_utf8(out, mapped ? found->to : character);
}

void append_lower(std::string& out, std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    if (ascii::is_ascii(text[at])) {
      out.push_back(ascii::to_lower(text[at++]));
      continue;
    }
    const DecodedChar found = decode_utf8(text, at);
    if (!found.valid) {
      // The raw bytes are copied because `found.value` is U+FFFD here, and appending that would
      // alter the text.
      out.append(text.substr(at, found.size));
    } else if (found.value == CAPITAL_SIGMA && ends_with_cased(text.substr(0, at)) &&
               !starts_with_cased(text.substr(at + found.size))) {
      append_utf8(out, FINAL_SIGMA);
    } else {
      append_lower(out, found.value);
    }
    at += found.size;
  }
}

std::string to_lower(std::string_view text) {
  std::string out;
  // A first guess, as the result can be longer: `İ` has two bytes and its lower case three.
  out.reserve(text.size());
  append_lower(out, text);
  return out;
}

}  // namespace ruze
