// A font's character map: how a string is cut into codes, and the text of each. Once it is parsed,
// any thread may read it.
#pragma once

#include <bitset>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ruze-content/pdf/parser.h"

namespace ruze::content::pdf {

// About what one entry of a std::map takes, for the estimates of a font's memory.
inline constexpr size_t MAP_NODE_SIZE = 64;

// One to four bytes of a shown string, which stand for one glyph.
struct Code {
  uint32_t size;
  uint32_t value;  // big-endian

  static Code of(std::string_view bytes);
  auto operator<=>(const Code&) const = default;
};

// Appends a character as it stands in extracted text: controls, byte-order marks and U+FFFD are
// dropped, tabs, line ends and no-break spaces become spaces, ligatures are spelled out.
void append_glyph_char(std::string& out, char32_t character);

// What a code says, written as `append_glyph_char` writes it: the text, then as many spaces again.
struct GlyphText {
  std::string_view glyphs;  // never ends with a space
  size_t spaces;
};

class ToUnicodeMap {
 public:
  ToUnicodeMap() = default;
  // Whatever cannot be understood is passed over. The map takes what it holds from `budget` as it
  // grows, to at most half of what was left, and gives it back when it is dropped.
  ToUnicodeMap(std::string_view cmap, const StopFlag& stop, MemoryBudget& budget);

  bool empty() const { return mappings_.empty(); }
  // The size of the code with which `bytes` start, if the map can tell.
  std::optional<size_t> code_size(std::string_view bytes) const;
  // Possibly empty.
  std::optional<GlyphText> text_of(Code code) const;

  // What it holds of the budget.
  size_t memory_size() const;

 private:
  static constexpr size_t MAX_CODE_SIZE = 4;

  struct CodespaceRange {
    Code low, high;
    bool contains(std::string_view bytes) const;
  };
  // Spaces at the end are counted, not kept: a code may stand for thousands of them.
  struct Slice {
    uint32_t start, size, spaces;
  };

  static std::optional<Code> code_of(const PdfObject& operand);
  bool full() const;
  bool make_room(size_t text_size);
  void insert_text(Code code, std::string_view text);
  void insert_destination(Code code, std::string_view destination);
  void record(Code code, size_t start);
  void add_codespace_range(const PdfObject& low, const PdfObject& high);
  void add_char(const PdfObject& source, const PdfObject& destination);
  void add_range(const PdfObject& low, const PdfObject& high, const PdfObject& destination);

  std::vector<CodespaceRange> codespace_;
  std::bitset<MAX_CODE_SIZE + 1> code_sizes_;  // of the mapped codes
  std::map<Code, Slice> mappings_;             // into `texts_`
  std::string texts_;
  Held held_;
  size_t max_memory_size_ = SIZE_MAX;
  bool spent_ = false;  // the budget refused
};

}  // namespace ruze::content::pdf
