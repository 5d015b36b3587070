// The memory that one document may hold while it is read. Counts guard against many small things,
// caps against one large thing; neither keeps a file from combining them, such as millions of
// objects that are each small, or eight streams that are each below their cap. So whatever a reader
// keeps of a document (parsed objects, decoded streams, tables of objects, fonts or character maps)
// is taken from the document's budget first, and given back when it is dropped. What the budget
// refuses is dropped or not read, as if the file had less; it never fails a document.
//
// A budget and what was taken from it belong to the document's thread.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include "ruze-content/extract/limits.h"

namespace ruze::content {

class MemoryBudget {
 public:
  explicit MemoryBudget(size_t bytes) : left_(bytes) {}
  MemoryBudget(const MemoryBudget&) = delete;
  MemoryBudget& operator=(const MemoryBudget&) = delete;

  // The budget of a document whose bytes, `file_size` of them, are held already.
  static size_t for_document(size_t file_size) {
    return std::max(DOCUMENT_MEMORY - std::min(file_size, DOCUMENT_MEMORY), MIN_WORKING_MEMORY);
  }
  // The most that such a document may allocate, its bytes included, should a reader take more than
  // it asked of its budget (ceiling.h).
  static size_t ceiling_for_document(size_t file_size) {
    return file_size + for_document(file_size) + CEILING_HEADROOM;
  }

  size_t left() const { return left_; }
  // The largest output that a decoder may make with what is left: while it grows, an output takes
  // up to two and a half times its size (a damaged deflate stream is decoded twice, and a PDF
  // predictor copies what it undoes).
  size_t largest_output() const { return left_ / 5 * 2; }

 private:
  friend class Held;

  size_t left_;
};

// Bytes taken from a budget, given back when this is dropped.
class Held {
 public:
  Held() = default;
  explicit Held(MemoryBudget& budget) : budget_(&budget) {}
  Held(Held&& other) noexcept : budget_(other.budget_), size_(std::exchange(other.size_, 0)) {}
  Held& operator=(Held&& other) noexcept {
    if (this != &other) {
      release();
      budget_ = other.budget_;
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  ~Held() { release(); }

  // Takes `size` bytes more, unless fewer are left.
  [[nodiscard]] bool take(size_t size) {
    if (!budget_ || size > budget_->left_) return false;
    budget_->left_ -= size;
    size_ += size;
    return true;
  }
  void release() {
    if (budget_) budget_->left_ += std::exchange(size_, 0);
  }

  size_t size() const { return size_; }
  // What the budget has left, 0 for none.
  size_t left() const { return budget_ ? budget_->left_ : 0; }
  MemoryBudget* budget() const { return budget_; }

 private:
  MemoryBudget* budget_ = nullptr;  // not owned
  size_t size_ = 0;
};

// What a string of `size` bytes takes from the heap, beside the string itself.
constexpr size_t heap_size(size_t size) { return size < 16 ? 0 : size + 1; }

// Makes room in `text` for `size` bytes more, the growth taken into `held` first; false, and
// nothing changed, when the budget refuses. A string's buffer grows to at least twice its size, so
// what it takes is its capacity, not its size.
inline bool reserve_held(std::string& text, size_t size, Held& held) {
  const size_t needed = text.size() + size;
  if (needed <= text.capacity()) return true;
  const size_t capacity = std::max(needed, 2 * text.capacity());
  if (!held.take(capacity - text.capacity())) return false;
  text.reserve(capacity);
  return true;
}

// Empties `value` and frees what it held. Assigning an empty string or vector (`x = {}`,
// `x = std::string()`) keeps the old buffer, which is then neither counted nor given back.
template <class T>
void discard(T& value) {
  T dropped(std::move(value));
  value = T();
}

}  // namespace ruze::content
