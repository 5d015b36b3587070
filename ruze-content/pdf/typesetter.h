// Turns shown strings into text. A page has no spaces or line ends of its own, only positions: the
// gap between the end of one string and the start of the next says which of them belongs there. On
// the document's thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ruze-content/pdf/font.h"
#include "ruze-content/pdf/matrix.h"

namespace ruze::content::pdf {

// The text of a whole document, while it grows. The spaces at its end are counted, not written,
// until something other follows them: a line break takes them off again, and one code can stand for
// thousands of spaces, shown on every line.
class TextOutput {
 public:
  explicit TextOutput(size_t cap) : cap_(cap) {}

  bool full() const { return text_.size() + spaces_ >= cap_; }
  // Glyph text as `append_glyph_char` writes it, then `spaces` spaces. As if written character by
  // character until full: the character that passes the cap is written, and cut off by `text`.
  void append(std::string_view glyphs, size_t spaces = 0);
  void append(char32_t character);
  // As `text::push_break` does to text.
  void push_break(char separator);

  // All of it, the last spaces too.
  std::string text() const { return text_ + std::string(spaces_, ' '); }
  // At most the cap, cut at a character boundary.
  std::string finish() &&;

 private:
  void write_spaces();

  size_t cap_;
  std::string text_;  // never ends with a space: those are counted
  size_t spaces_ = 0;
};

// Where the next glyph goes.
struct Placement {
  Matrix ctm;
  Matrix text_matrix;
  Matrix line_matrix;
};

struct TextStyle {
  std::shared_ptr<const PdfFont> font;
  double font_size = 12;
  double character_spacing = 0;
  double word_spacing = 0;
  double leading = 0;
  double horizontal_scaling = 1;  // a factor
};

class Typesetter {
 public:
  Typesetter(TextOutput& output, const StopFlag& stop) : output_(output), stop_(stop) {}

  void start_line(const Matrix& matrix) { placement.text_matrix = placement.line_matrix = matrix; }
  // Relative to the start of the current line.
  void move_line(double x, double y);
  void next_line() { move_line(0, -style.leading); }

  void show_text(std::string_view bytes);
  // Moves back by thousandths of the font size, as between the strings of an array.
  void adjust(double amount);

  Placement placement;
  TextStyle style;

 private:
  Point position() const;
  void advance(double distance);
  void separate_from(Point previous_end);
  void push_code(Code code);

  TextOutput& output_;
  const StopFlag& stop_;
  std::optional<Point> previous_end_;
};

}  // namespace ruze::content::pdf
