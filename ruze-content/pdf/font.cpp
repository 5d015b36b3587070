#include "ruze-content/pdf/font.h"

#include <algorithm>

#include "ruze-content/pdf/filters.h"

namespace ruze::content::pdf {
namespace {

constexpr double DEFAULT_CID_WIDTH = 1000;

bool is_unicode_encoding(std::string_view name) {
  return name.starts_with("Uni") && (name.contains("UCS2") || name.contains("UTF16"));
}

bool is_symbol_font(std::string_view name) {
  return name.contains("Symbol") || name.contains("Dingbats");
}

void apply_differences(std::span<const PdfObject> differences, CodeTable& table) {
  int64_t code = 0;
  for (const PdfObject& element : differences) {
    if (const auto* name = element.as<Name>()) {
      if (code >= std::ssize(table)) continue;
      if (code >= 0) table[code] = glyph_name_to_char(name->bytes).value_or(0);
      ++code;
    } else {
      code = element.as_int().value_or(code);
    }
  }
}

// Kept well inside the range of a sum or a difference.
std::optional<int64_t> cid_of(const PdfObject& object) {
  const std::optional<int64_t> value = object.as_int();
  if (!value) return std::nullopt;
  return std::clamp<int64_t>(*value, INT32_MIN, int64_t{UINT32_MAX} + 1);
}

}  // namespace

PdfFont::PdfFont(PdfDocument& document, const PdfObject& dictionary) : held_(document.memory()) {
  if (const auto cmap = decode_stream(document, dictionary["ToUnicode"])) {
    ToUnicodeMap map(cmap->bytes, document.stop(), document.memory());
    if (!map.empty()) to_unicode_ = std::move(map);
  }
  if (dictionary["Subtype"].name() == "Type0") {
    load_composite(document, dictionary);
  } else {
    load_encoding(document, dictionary);
    load_widths(document, dictionary);
  }
  // The map holds its own share already.
  if (!held_.take(memory_size() - to_unicode_.memory_size())) {
    // What could not be had is given up: the codes keep their encoding and a default width.
    discard(to_unicode_);
    discard(widths_);
    discard(cid_widths_);
  }
}

void PdfFont::load_composite(PdfDocument& document, const PdfObject& dictionary) {
  const bool is_unicode = is_unicode_encoding(document.resolve(dictionary, "Encoding").name());
  kind_ = is_unicode ? Kind::UnicodeKeyed : Kind::CidKeyed;
  const PdfObject& descendant =
      element_at(document.resolve(dictionary, "DescendantFonts").elements(), 0);
  default_width_ = document.resolve(descendant, "DW").as_number().value_or(DEFAULT_CID_WIDTH);
  load_cid_widths(document, document.resolve(descendant, "W").elements());
}

// The groups are `first [width ...]` and `first last width`.
void PdfFont::load_cid_widths(PdfDocument& document, std::span<const PdfObject> groups) {
  size_t at = 0;
  const auto next = [&]() -> const PdfObject& {
    return document.resolve(element_at(groups, at++));
  };
  const auto has_room = [&] { return std::ssize(cid_widths_) < MAX_CID_WIDTHS; };
  // Every width comes in here, whichever the form of its group, and none once the map is full:
  // what it holds is taken from the document's memory only when the font is complete.
  const auto set = [&](int64_t cid, double width) {
    if (!has_room()) return false;
    cid_widths_.insert_or_assign(cid_widths_.end(), cid, width);
    return true;
  };
  while (at < groups.size() && has_room() && !document.stopped()) {
    const std::optional<int64_t> first = cid_of(next());
    if (!first) continue;
    const PdfObject& second = next();
    if (second.as<Array>()) {
      for (int64_t cid = *first; const PdfObject& element : second.elements()) {
        const std::optional<double> width = element.as_number();
        if (width && !set(cid, *width)) break;
        ++cid;
      }
      continue;
    }
    const int64_t last = cid_of(second).value_or(*first);
    const double width = next().as_number().value_or(DEFAULT_CID_WIDTH);
    if (last - *first >= MAX_CID_WIDTHS) continue;
    for (int64_t cid = *first; cid <= last; ++cid) {
      if (!set(cid, width)) break;
    }
  }
}

void PdfFont::load_encoding(PdfDocument& document, const PdfObject& dictionary) {
  const PdfObject& encoding = document.resolve(dictionary, "Encoding");
  if (encoding.as<Name>()) {
    code_table_ = base_encoding(encoding.name()).value_or(code_table_);
  } else if (encoding.as<Dictionary>()) {
    code_table_ = base_encoding(encoding["BaseEncoding"].name()).value_or(code_table_);
    apply_differences(document.resolve(encoding, "Differences").elements(), code_table_);
  } else if (is_symbol_font(dictionary["BaseFont"].name()) && to_unicode_.empty()) {
    code_table_ = {};
  }
}

void PdfFont::load_widths(PdfDocument& document, const PdfObject& dictionary) {
  const int64_t first_char = document.resolve(dictionary, "FirstChar").as_int().value_or(0);
  first_char_ = std::clamp<int64_t>(first_char, 0, UINT8_MAX);
  for (const PdfObject& width : document.resolve(dictionary, "Widths").elements()) {
    widths_.push_back(document.resolve(width).as_number().value_or(0));
  }
  const double missing =
      document.resolve(dictionary["FontDescriptor"], "MissingWidth").as_number().value_or(0);
  if (missing > 0) {
    default_width_ = missing;
  } else if (!widths_.empty()) {
    default_width_ = 0;
  }
}

Code PdfFont::first_code(std::string_view bytes) const {
  const size_t usual_size = kind_ == Kind::Simple ? 1 : 2;
  return Code::of(bytes.substr(0, to_unicode_.code_size(bytes).value_or(usual_size)));
}

std::optional<char32_t> PdfFont::character(Code code) const {
  if (kind_ == Kind::UnicodeKeyed) return character_of_value(code.value);
  if (kind_ != Kind::Simple || code.size != 1 || code_table_[code.value] == 0) return std::nullopt;
  return code_table_[code.value];
}

double PdfFont::width(Code code) const {
  if (kind_ == Kind::Simple) {
    const bool listed = code.value >= first_char_ && code.value - first_char_ < widths_.size();
    return listed ? widths_[code.value - first_char_] : default_width_;
  }
  const auto found = cid_widths_.find(code.value);
  return found == cid_widths_.end() ? default_width_ : found->second;
}

size_t PdfFont::memory_size() const {
  return sizeof(PdfFont) + to_unicode_.memory_size() + widths_.size() * sizeof(double) +
         cid_widths_.size() * MAP_NODE_SIZE;
}

std::shared_ptr<const PdfFont> FontCache::get_font(const PdfObject& resources,
                                                   std::string_view name) {
  const PdfObject& dictionary = document_.resolve(document_.resolve(resources, "Font"), name);
  if (!dictionary.as<Dictionary>() && !dictionary.as<PdfStream>()) return default_font_;
  if (const auto found = fonts_.find(&dictionary); found != fonts_.end()) return found->second;
  // The cache gives way before the document runs short of memory.
  if (memory_size_ > MAX_FONT_CACHE_SIZE || memory_size_ > document_.memory().left()) {
    fonts_.clear();
    memory_size_ = 0;
  }
  auto font = std::make_shared<const PdfFont>(document_, dictionary);
  memory_size_ += font->memory_size();
  fonts_.emplace(&dictionary, font);
  return font;
}

}  // namespace ruze::content::pdf
