#include "ruze-content/pdf/to_unicode.h"

#include "ruze-base/utf.h"
#include "ruze-content/extract/encoding.h"
#include "ruze-content/pdf/encodings.h"

namespace ruze::content::pdf {
namespace {

// UTF-16, unless the odd size shows that it cannot be.
std::string destination_text(std::string_view bytes) {
  std::string text;
  if (bytes.size() % 2 == 0) {
    text::decode_utf16(bytes, text::ByteOrder::Big, text);
  } else {
    for (const char byte : bytes) append_utf8(text, static_cast<uint8_t>(byte));
  }
  return text;
}

void increment_last_unit(std::string& utf16) {
  if (++utf16.back() == '\0') ++utf16[utf16.size() - 2];
}

}  // namespace

Code Code::of(std::string_view bytes) {
  Code code{static_cast<uint32_t>(bytes.size()), 0};
  for (const char byte : bytes) code.value = code.value << 8 | static_cast<uint8_t>(byte);
  return code;
}

ToUnicodeMap::ToUnicodeMap(std::string_view cmap, const StopFlag& stop, MemoryBudget& budget)
    : max_memory_size_(budget.left() / 2) {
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

std::optional<std::string_view> ToUnicodeMap::text_of(Code code) const {
  const auto found = mappings_.find(code);
  if (found == mappings_.end()) return std::nullopt;
  return std::string_view(texts_).substr(found->second.start, found->second.size);
}

size_t ToUnicodeMap::memory_size() const {
  return texts_.size() + (mappings_.size() + codespace_.size()) * MAP_NODE_SIZE;
}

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
  return mappings_.size() >= MAX_MAPPINGS || texts_.size() >= MAX_MAPPED_TEXT_SIZE ||
         memory_size() >= max_memory_size_;
}

void ToUnicodeMap::insert(Code code, std::string_view text) {
  if (full()) return;
  const Slice slice{static_cast<uint32_t>(texts_.size()), static_cast<uint32_t>(text.size())};
  mappings_.insert_or_assign(mappings_.end(), code, slice);
  texts_.append(text);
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
    insert(*code, destination_text(string->bytes));
  } else if (const auto* name = destination.as<Name>()) {
    std::string text;
    if (const auto character = glyph_name_to_char(name->bytes)) append_utf8(text, *character);
    insert(*code, text);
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
    if (string) insert({first->size, first->value + i}, destination_text(string->bytes));
  }

  const auto* start = destination.as<String>();
  if (!start || start->bytes.empty() || start->bytes.size() % 2 != 0) return;
  std::string utf16 = start->bytes;
  for (uint32_t i = 0; i < count && !full(); ++i, increment_last_unit(utf16)) {
    insert({first->size, first->value + i}, destination_text(utf16));
  }
}

}  // namespace ruze::content::pdf
