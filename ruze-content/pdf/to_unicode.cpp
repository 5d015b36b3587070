#include "ruze-content/pdf/to_unicode.h"

#include <algorithm>

#include "ruze-base/utf.h"
#include "ruze-content/extract/encoding.h"
#include "ruze-content/pdf/encodings.h"

namespace ruze::content::pdf {
namespace {

// The most UTF-8 that a destination string gives: three bytes for each unit of UTF-16, or two for
// each byte when the odd size shows that it cannot be UTF-16.
size_t most_text_of(std::string_view destination) {
  return destination.size() % 2 == 0 ? destination.size() / 2 * 3 : destination.size() * 2;
}

void increment_last_unit(std::string& utf16) {
  if (++utf16.back() == '\0') ++utf16[utf16.size() - 2];
}

// Destinations are mostly ASCII, whose units need no decoding: each is its low byte. The bytes of
// the units that start `utf16` and are ASCII.
size_t ascii_units_size(std::string_view utf16) {
  size_t at = 0;
  while (at < utf16.size() && utf16[at] == '\0' && static_cast<uint8_t>(utf16[at + 1]) < 0x80) {
    at += 2;
  }
  return at;
}

constexpr char32_t FIRST_LIGATURE = 0xFB00;
constexpr std::string_view LIGATURES[] = {"ff", "fi", "fl", "ffi", "ffl"};

// Rewrites the text from `start` on as glyph text, in place: no character grows.
void make_glyph_text(std::string& text, size_t start) {
  size_t written = start;
  std::string glyph;
  for (size_t at = start; at < text.size();) {
    // Most of it is printable ASCII, which stays as it is.
    if (const auto byte = static_cast<uint8_t>(text[at]); byte >= ' ' && byte < 0x80) {
      text[written++] = text[at++];
      continue;
    }
    const DecodedChar found = decode_utf8(text, at);
    at += found.size;
    glyph.clear();
    append_glyph_char(glyph, found.value);
    written = glyph.copy(text.data() + written, glyph.size()) + written;
  }
  text.resize(written);
}

}  // namespace

void append_glyph_char(std::string& out, char32_t c) {
  if (c == '\t' || c == '\n' || c == 0xA0) {
    out += ' ';
  } else if (c >= FIRST_LIGATURE && c < FIRST_LIGATURE + std::size(LIGATURES)) {
    out += LIGATURES[c - FIRST_LIGATURE];
  } else if (c >= ' ' && c != 0xFEFF && c != REPLACEMENT_CHARACTER) {
    append_utf8(out, c);
  }
}

Code Code::of(std::string_view bytes) {
  Code code{static_cast<uint32_t>(bytes.size()), 0};
  for (const char byte : bytes) code.value = code.value << 8 | static_cast<uint8_t>(byte);
  return code;
}

ToUnicodeMap::ToUnicodeMap(std::string_view cmap, const StopFlag& stop, MemoryBudget& budget)
    : held_(budget), max_memory_size_(budget.left() / 2) {
  // The lexer may copy a string as long as the map itself.
  Held strings(budget);
  if (!strings.take(cmap.size())) return;
  Lexer lexer(cmap, stop);
  for (Operands operands(budget); !full();) {
    const Token token = lexer.next_token();
    if (token.kind == Token::Kind::End) break;
    if (token.kind != Token::Kind::Keyword) {
      operands.read(token, lexer, MAX_CMAP_OPERANDS);
      continue;
    }
    const bool ends_ranges = token.bytes == "endbfrange";
    const size_t group_size = ends_ranges ? 3 : 2;
    for (size_t i = 0; i + group_size <= operands.size(); i += group_size) {
      if (ends_ranges) add_range(operands[i], operands[i + 1], operands[i + 2]);
      if (token.bytes == "endbfchar") add_char(operands[i], operands[i + 1]);
      if (token.bytes == "endcodespacerange") add_codespace_range(operands[i], operands[i + 1]);
    }
    operands.clear();
  }
}

std::optional<size_t> ToUnicodeMap::code_size(std::string_view bytes) const {
  for (const CodespaceRange& range : codespace_) {
    if (range.contains(bytes)) return range.low.size;
  }
  for (size_t size = 1; size <= MAX_CODE_SIZE && size <= bytes.size(); ++size) {
    if (code_sizes_[size] && mappings_.contains(Code::of(bytes.substr(0, size)))) return size;
  }
  return std::nullopt;
}

std::optional<GlyphText> ToUnicodeMap::text_of(Code code) const {
  const auto found = mappings_.find(code);
  if (found == mappings_.end()) return std::nullopt;
  const Slice& slice = found->second;
  return GlyphText{std::string_view(texts_).substr(slice.start, slice.size), slice.spaces};
}

size_t ToUnicodeMap::memory_size() const { return held_.size(); }

// Each byte has bounds of its own.
bool ToUnicodeMap::CodespaceRange::contains(std::string_view bytes) const {
  if (bytes.size() < low.size) return false;
  for (uint32_t i = 0; i < low.size; ++i) {
    const auto byte_of = [&](Code bound) { return bound.value >> 8 * (bound.size - 1 - i) & 0xFF; };
    const auto byte = static_cast<uint8_t>(bytes[i]);
    if (byte < byte_of(low) || byte > byte_of(high)) return false;
  }
  return true;
}

std::optional<Code> ToUnicodeMap::code_of(const PdfObject& operand) {
  const auto* string = operand.as<String>();
  if (!string || string->bytes.empty() || string->bytes.size() > MAX_CODE_SIZE) return std::nullopt;
  return Code::of(string->bytes);
}

bool ToUnicodeMap::full() const {
  return spent_ || mappings_.size() >= MAX_MAPPINGS || texts_.size() >= MAX_MAPPED_TEXT_SIZE ||
         held_.size() >= max_memory_size_;
}

// Room for one more mapping whose text has at most `text_size` bytes, taken from the budget before
// the text is written. A text that would pass the total is left out; a budget that refuses ends the
// map.
bool ToUnicodeMap::make_room(size_t text_size) {
  if (full() || text_size > MAX_MAPPED_TEXT_SIZE - texts_.size()) return false;
  spent_ = !held_.take(MAP_NODE_SIZE) || !reserve_held(texts_, text_size, held_);
  return !spent_;
}

void ToUnicodeMap::insert_text(Code code, std::string_view text) {
  if (!make_room(text.size())) return;
  const size_t start = texts_.size();
  texts_.append(text);
  record(code, start);
}

// Decoded straight into the map: a destination may have megabytes.
void ToUnicodeMap::insert_destination(Code code, std::string_view destination) {
  if (!make_room(most_text_of(destination))) return;
  const size_t start = texts_.size();
  if (destination.size() % 2 == 0) {
    const size_t ascii = ascii_units_size(destination);
    for (size_t at = 1; at < ascii; at += 2) texts_ += destination[at];
    text::decode_utf16(destination.substr(ascii), text::ByteOrder::Big, texts_);
  } else {
    for (const char byte : destination) append_utf8(texts_, static_cast<uint8_t>(byte));
  }
  record(code, start);
}

void ToUnicodeMap::record(Code code, size_t start) {
  make_glyph_text(texts_, start);
  const size_t glyphs_end = std::max(texts_.find_last_not_of(' ') + 1, start);
  const auto spaces = static_cast<uint32_t>(texts_.size() - glyphs_end);
  texts_.resize(glyphs_end);
  const Slice slice{static_cast<uint32_t>(start), static_cast<uint32_t>(glyphs_end - start),
                    spaces};
  mappings_.insert_or_assign(mappings_.end(), code, slice);
  code_sizes_.set(code.size);
}

void ToUnicodeMap::add_codespace_range(const PdfObject& low, const PdfObject& high) {
  const auto first = code_of(low), last = code_of(high);
  if (first && last && first->size == last->size && codespace_.size() < MAX_CODESPACE_RANGES) {
    codespace_.push_back({*first, *last});
  }
}

void ToUnicodeMap::add_char(const PdfObject& source, const PdfObject& destination) {
  const auto code = code_of(source);
  if (!code) return;
  if (const auto* string = destination.as<String>()) {
    insert_destination(*code, string->bytes);
  } else if (const auto* name = destination.as<Name>()) {
    std::string text;
    if (const auto character = glyph_name_to_char(name->bytes)) append_utf8(text, *character);
    insert_text(*code, text);
  }
}

void ToUnicodeMap::add_range(const PdfObject& low, const PdfObject& high,
                             const PdfObject& destination) {
  const auto first = code_of(low), last = code_of(high);
  if (!first || !last || first->size != last->size || first->value > last->value) return;
  if (last->value - first->value >= MAX_RANGE_SIZE) return;
  const uint32_t count = last->value - first->value + 1;

  const auto listed = destination.elements();
  for (uint32_t i = 0; i < count && i < listed.size(); ++i) {
    const auto* string = listed[i].as<String>();
    if (string) insert_destination({first->size, first->value + i}, string->bytes);
  }

  const auto* start = destination.as<String>();
  if (!start || start->bytes.empty() || start->bytes.size() % 2 != 0) return;
  // Every code of the range would have a text this long: not even the first fits.
  if (most_text_of(start->bytes) > MAX_MAPPED_TEXT_SIZE) return;
  std::string utf16 = start->bytes;
  for (uint32_t i = 0; i < count && !full(); ++i, increment_last_unit(utf16)) {
    insert_destination({first->size, first->value + i}, utf16);
  }
}

}  // namespace ruze::content::pdf
