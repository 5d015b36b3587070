// Builds objects from tokens. No input makes it fail: what is malformed, nested too deeply or too
// much gives less. Any thread, each with its own lexer.
#pragma once

#include <vector>

#include "ruze-content/extract/budget.h"
#include "ruze-content/pdf/lexer.h"
#include "ruze-content/pdf/object.h"

namespace ruze::content::pdf {

// Only the objects of the file hold references; elsewhere "1 0 R" is two numbers and a keyword.
enum class References { Allowed, NotAllowed };

// The object that starts with `first`. What it keeps is taken into `held`, since one byte of input
// can become an element fifty times its size; elements and strings that the budget refuses are read
// and dropped, and so is all that follows them.
PdfObject parse_object(const Token& first, Lexer& lexer, References references, Held& held);

// The objects that stand before an operator, in page contents and character maps.
class Operands {
 public:
  explicit Operands(MemoryBudget& budget) : held_(budget) {}

  // Reads one more, and drops it when there are `max_size` already.
  void read(const Token& first, Lexer& lexer, size_t max_size = SIZE_MAX) {
    PdfObject object = parse_object(first, lexer, References::NotAllowed, held_);
    if (size() < max_size && held_.take(sizeof(PdfObject))) objects_.push_back(std::move(object));
  }
  // A character map can list hundreds of thousands, page contents only a few: the room of many goes
  // back with them.
  void clear() {
    if (objects_.capacity() > MAX_OPERANDS) {
      discard(objects_);
    } else {
      objects_.clear();
    }
    held_.release();
  }

  size_t size() const { return objects_.size(); }
  // The null object beyond the last.
  const PdfObject& operator[](size_t index) const { return element_at(objects_, index); }

 private:
  std::vector<PdfObject> objects_;
  Held held_;
};

}  // namespace ruze::content::pdf
