// A set of entry indices, one bit each. Small enough to stay in the processor's cache, and it lets
// a search decide 64 entries at a time. Threads may read it, or write different words, at once.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "ruze-core/support/big_vector.h"

namespace ruze::core {

class BitSet {
 public:
  static constexpr size_t WORD_BITS = 64;

  BitSet() = default;
  explicit BitSet(size_t size) { resize(size); }

  // Makes room for the indices below `size`, which are the only ones the set may be asked about.
  void resize(size_t size) { words_.resize((size + WORD_BITS - 1) / WORD_BITS, 0); }

  bool contains(size_t index) const { return (words_[index / WORD_BITS] & bit_of(index)) != 0; }
  void insert(size_t index) { words_[index / WORD_BITS] |= bit_of(index); }
  void erase(size_t index) { words_[index / WORD_BITS] &= ~bit_of(index); }
  void set(size_t index, bool member) { member ? insert(index) : erase(index); }

  size_t word_count() const { return words_.size(); }
  uint64_t word(size_t position) const { return words_[position]; }
  uint64_t& word(size_t position) { return words_[position]; }

  // The number of members from `begin`, a multiple of 64, up to the word that `end` is in.
  size_t count(size_t begin, size_t end) const {
    size_t total = 0;
    for (size_t first = begin; first < end; first += WORD_BITS) {
      total += std::popcount(words_[first / WORD_BITS]);
    }
    return total;
  }
  size_t count() const { return count(0, words_.size() * WORD_BITS); }

  // Calls `visit` with the members from `begin`, a multiple of 64, up to the word that `end` is in.
  template <class Visit>
  void for_each(size_t begin, size_t end, Visit visit) const {
    for (size_t first = begin; first < end; first += WORD_BITS) {
      for (uint64_t rest = words_[first / WORD_BITS]; rest != 0; rest &= rest - 1) {
        visit(static_cast<uint32_t>(first + std::countr_zero(rest)));
      }
    }
  }

  static constexpr uint64_t bit_of(size_t index) { return uint64_t{1} << (index % WORD_BITS); }

 private:
  BigVector<uint64_t> words_;
};

}  // namespace ruze::core
