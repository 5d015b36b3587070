// Fonts, as far as text needs them: how a string is cut into codes, what each code says and how
// wide it is. A font that cannot be understood gives less text, never an error. On the document's
// thread.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "ruze-content/pdf/document.h"
#include "ruze-content/pdf/encodings.h"
#include "ruze-content/pdf/to_unicode.h"

namespace ruze::content::pdf {

class PdfFont {
 public:
  // The font for text that names none, or one that is missing.
  PdfFont() = default;
  PdfFont(PdfDocument& document, const PdfObject& dictionary);

  // `bytes` must not be empty.
  Code first_code(std::string_view bytes) const;
  // What the character map says, which has the last word.
  std::optional<GlyphText> mapped_text(Code code) const { return to_unicode_.text_of(code); }
  // What the encoding says.
  std::optional<char32_t> character(Code code) const;
  // In thousandths of the font size.
  double width(Code code) const;

  // Roughly, in bytes.
  size_t memory_size() const;

 private:
  // The codes of the two composite kinds are glyph numbers and Unicode values.
  enum class Kind { Simple, CidKeyed, UnicodeKeyed };

  void load_composite(PdfDocument& document, const PdfObject& dictionary);
  void load_cid_widths(PdfDocument& document, std::span<const PdfObject> groups);
  void load_encoding(PdfDocument& document, const PdfObject& dictionary);
  void load_widths(PdfDocument& document, const PdfObject& dictionary);

  Kind kind_ = Kind::Simple;
  ToUnicodeMap to_unicode_;
  CodeTable code_table_ = windows_table();
  uint32_t first_char_ = 0;
  std::vector<double> widths_;  // from `first_char_` on
  std::map<int64_t, double> cid_widths_;
  double default_width_ = 500;
  Held held_;  // of the document's memory
};

// Loads each of a document's fonts once.
class FontCache {
 public:
  explicit FontCache(PdfDocument& document) : document_(document) {}

  std::shared_ptr<const PdfFont> default_font() const { return default_font_; }
  std::shared_ptr<const PdfFont> get_font(const PdfObject& resources, std::string_view name);

 private:
  PdfDocument& document_;
  std::shared_ptr<const PdfFont> default_font_ = std::make_shared<PdfFont>();
  std::map<const PdfObject*, std::shared_ptr<const PdfFont>> fonts_;  // by their dictionary
  size_t memory_size_ = 0;
};

}  // namespace ruze::content::pdf
