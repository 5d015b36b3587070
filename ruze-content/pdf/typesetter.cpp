#include "ruze-content/pdf/typesetter.h"

#include <algorithm>
#include <cmath>

#include "ruze-base/unicode.h"
#include "ruze-base/utf.h"
#include "ruze-content/extract/text.h"

namespace ruze::content::pdf {
namespace {

// Gaps, in font sizes.
constexpr double LINE_GAP = 0.5;
constexpr double WORD_GAP = 0.15;
constexpr double BACKWARD_WORD_GAP = -0.5;
// In thousandths of the font size; negative is forward.
constexpr double WORD_ADJUSTMENT = -200;

constexpr Code SPACE_CODE = {.size = 1, .value = ' '};

bool is_continuation_byte(char byte) { return (static_cast<uint8_t>(byte) & 0xC0) == 0x80; }

double length(double x, double y) { return std::sqrt(x * x + y * y); }

}  // namespace

void TextOutput::append(std::string_view glyphs, size_t spaces) {
  if (full()) return;
  if (!glyphs.empty()) {
    write_spaces();
    size_t end = std::min(glyphs.size(), cap_ - text_.size());
    while (end < glyphs.size() && is_continuation_byte(glyphs[end])) ++end;
    text_.append(glyphs.substr(0, end));
    if (full()) return;
  }
  spaces_ += std::min(spaces, cap_ - text_.size() - spaces_);
}

void TextOutput::append(char32_t character) {
  std::string glyph;
  append_glyph_char(glyph, character);
  if (glyph == " ") return append({}, 1);
  append(glyph);
}

void TextOutput::push_break(char separator) {
  if (separator == '\n') {
    spaces_ = 0;
    if (!text_.empty() && text_.back() != '\n') text_ += '\n';
  } else if (spaces_ == 0 && !text_.empty() &&
             !is_whitespace(decode_utf8_before(text_, text_.size()).value)) {
    spaces_ = 1;
  }
}

std::string TextOutput::finish() && {
  write_spaces();
  text::cut_to(text_, cap_);
  return std::move(text_);
}

void TextOutput::write_spaces() { text_.append(std::exchange(spaces_, 0), ' '); }

void Typesetter::move_line(double x, double y) {
  start_line(concat_matrix({.e = x, .f = y}, placement.line_matrix));
}

void Typesetter::show_text(std::string_view bytes) {
  if (previous_end_) separate_from(*previous_end_);
  while (!bytes.empty() && !output_.full() && !stop_.requested()) {
    const Code code = style.font->first_code(bytes);
    bytes.remove_prefix(code.size);
    push_code(code);
    const double distance =
        (style.font->width(code) / 1000 * style.font_size + style.character_spacing +
         (code == SPACE_CODE ? style.word_spacing : 0)) *
        style.horizontal_scaling;
    if (std::isfinite(distance)) advance(distance);
  }
  previous_end_ = position();
}

void Typesetter::adjust(double amount) {
  advance(-amount / 1000 * style.font_size * style.horizontal_scaling);
  if (amount < WORD_ADJUSTMENT) output_.push_break(' ');
  previous_end_ = position();
}

Point Typesetter::position() const {
  return placement.ctm.apply({placement.text_matrix.e, placement.text_matrix.f});
}

void Typesetter::advance(double distance) {
  Matrix& matrix = placement.text_matrix;
  matrix.e += distance * matrix.a;
  matrix.f += distance * matrix.b;
}

// Measures along and across the baseline, so that rotated text reads like any other.
void Typesetter::separate_from(Point previous_end) {
  const Matrix m = concat_matrix(placement.text_matrix, placement.ctm);
  const double unit = length(m.a, m.b);
  const Point baseline = unit > 1e-9 ? Point{m.a / unit, m.b / unit} : Point{1, 0};
  double size = length(m.c, m.d) * std::abs(style.font_size);
  if (!std::isfinite(size) || size <= 1e-6) size = std::max(std::abs(style.font_size), 1.0);

  const Point gap = {m.e - previous_end.x, m.f - previous_end.y};
  const double across = baseline.y * gap.x - baseline.x * gap.y;
  const double along = baseline.x * gap.x + baseline.y * gap.y;
  if (std::abs(across) > LINE_GAP * size) {
    output_.push_break('\n');
  } else if (along > WORD_GAP * size || along < BACKWARD_WORD_GAP * size) {
    output_.push_break(' ');
  }
}

void Typesetter::push_code(Code code) {
  if (const auto mapped = style.font->mapped_text(code)) {
    output_.append(mapped->glyphs, mapped->spaces);
  } else if (const auto character = style.font->character(code)) {
    output_.append(*character);
  }
}

}  // namespace ruze::content::pdf
