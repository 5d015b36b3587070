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
    // Most operands are numbers: they need no parsing, and nothing of theirs outlasts them.
    if (first.kind == Token::Kind::Integer) {
      if (has_room(max_size)) next_place() = first.integer;
      return;
    }
    PdfObject object = parse_object(first, lexer, References::NotAllowed, held_);
    if (has_room(max_size)) {
      next_place() = std::move(object);
      only_numbers_ = false;
    }
  }
  // A character map can list hundreds of thousands, page contents only a few: the room of many goes
  // back with them. The places of a few are used again.
  void clear() {
    if (objects_.size() > MAX_OPERANDS) {
      discard(objects_);
    } else if (!only_numbers_) {
      for (size_t i = 0; i < size_; ++i) objects_[i] = PdfObject();
    }
    size_ = 0;
    only_numbers_ = true;
    held_.release();
  }

  size_t size() const { return size_; }
  // The null object beyond the last.
  const PdfObject& operator[](size_t index) const {
    return index < size_ ? objects_[index] : null_object();
  }

 private:
  bool has_room(size_t max_size) { return size_ < max_size && held_.take(sizeof(PdfObject)); }
  PdfObject& next_place() {
    if (size_ == objects_.size()) objects_.emplace_back();
    return objects_[size_++];
  }

  std::vector<PdfObject> objects_;  // the first `size_` of them
  size_t size_ = 0;
  bool only_numbers_ = true;
  Held held_;
};

}  // namespace ruze::content::pdf
