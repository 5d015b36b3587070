#include "ruze-content/pdf/typesetter.h"

#include <algorithm>
#include <cmath>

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

constexpr char32_t FIRST_LIGATURE = 0xFB00;
constexpr std::string_view LIGATURES[] = {"ff", "fi", "fl", "ffi", "ffl"};

void push_text_char(std::string& out, char32_t c) {
  if (c == '\t' || c == '\n' || c == 0xA0) {
    out += ' ';
  } else if (c >= FIRST_LIGATURE && c < FIRST_LIGATURE + std::size(LIGATURES)) {
    out += LIGATURES[c - FIRST_LIGATURE];
  } else if (c >= ' ' && c != 0xFEFF && c != REPLACEMENT_CHARACTER) {
    append_utf8(out, c);
  }
}

double length(double x, double y) { return std::sqrt(x * x + y * y); }

}  // namespace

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
  if (amount < WORD_ADJUSTMENT) text::push_break(output_.text, ' ');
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
    text::push_break(output_.text, '\n');
  } else if (along > WORD_GAP * size || along < BACKWARD_WORD_GAP * size) {
    text::push_break(output_.text, ' ');
  }
}

void Typesetter::push_code(Code code) {
  if (const auto mapped = style.font->mapped_text(code)) {
    for (size_t at = 0; at < mapped->size() && !output_.full();) {
      const DecodedChar found = decode_utf8(*mapped, at);
      push_text_char(output_.text, found.value);
      at += found.size;
    }
  } else if (const auto character = style.font->character(code)) {
    push_text_char(output_.text, *character);
  }
}

}  // namespace ruze::content::pdf
