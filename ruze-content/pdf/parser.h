// Builds objects from tokens. No input makes it fail: what is malformed, nested too deeply or too
// much gives less. Any thread, each with its own lexer.
#pragma once

#include <vector>

#include "ruze-content/pdf/lexer.h"
#include "ruze-content/pdf/object.h"

namespace ruze::content::pdf {

inline constexpr size_t MAX_ELEMENTS = size_t{1} << 20;  // of one array or dictionary

// Only the objects of the file hold references; elsewhere "1 0 R" is two numbers and a keyword.
enum class References { Allowed, NotAllowed };

// The object that starts with `first`. `room` counts down the elements that its arrays and
// dictionaries may keep between them, since one byte of input can become an element fifty times
// its size; those beyond are read and dropped.
PdfObject parse_object(const Token& first, Lexer& lexer, References references, size_t& room);

// The objects that stand before an operator, in page contents and character maps.
class Operands {
 public:
  // Reads one more, and drops it when there are `max_size` already.
  void read(const Token& first, Lexer& lexer, size_t max_size = SIZE_MAX) {
    PdfObject object = parse_object(first, lexer, References::NotAllowed, room_);
    if (size() < max_size) objects_.push_back(std::move(object));
  }
  void clear() {
    objects_.clear();
    room_ = ROOM;
  }

  size_t size() const { return objects_.size(); }
  // The null object beyond the last.
  const PdfObject& operator[](size_t index) const { return element_at(objects_, index); }

 private:
  static constexpr size_t ROOM = 2 * MAX_ELEMENTS;

  std::vector<PdfObject> objects_;
  size_t room_ = ROOM;
};

}  // namespace ruze::content::pdf
