// A quick first test in front of a regular expression, so that most names never reach it. RE2
// itself works out the pieces of literal text that every match must hold (its "atoms", lower case)
// and how they combine; a name is handed to the expression only when the atoms it holds allow a
// match. An unanchored RE2 search of a short name costs some 100 ns, most of it in starting up;
// looking for a few bytes first costs a few. Built on one thread; then any thread may test texts.
#pragma once

#include <emmintrin.h>
#include <re2/filtered_re2.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ruze-core/search/substring.h"
#include "ruze-core/support/text_buffer.h"

namespace ruze::core::duvoro {

class RegexFilter {
 public:
  // None when the expression needs no atom at all, or more atoms than are worth looking for.
  static std::unique_ptr<RegexFilter> of(const RE2& regex);

  // False only when `regex` cannot match `text`. `lowered` is the calling thread's scratch space.
  bool may_match(PaddedText text, TextBuffer& lowered) const;

  // More make the table of answers too large to fill on demand, and the looking too slow.
  static constexpr size_t MAX_ATOMS = 16;

 private:
  RegexFilter() = default;
  bool prepare(const std::vector<std::string>& atoms);

  enum : uint8_t { UNKNOWN, FAILS, PASSES };

  // Whether a text holding just these atoms may match; RE2 is asked once for each set.
  bool allows(uint32_t atoms) const {
    const uint8_t answer = answers_[atoms].load(std::memory_order_relaxed);
    return answer == UNKNOWN ? ask(atoms) : answer == PASSES;
  }
  bool ask(uint32_t atoms) const;

  struct Byte {
    __m128i repeated;
    int atom;  // its index, the bit that it sets
  };
  struct Piece {
    SubstringSearcher searcher;
    uint32_t atom;
  };

  re2::FilteredRE2 prefilter_{1};  // names are short: even one byte is worth looking for
  // The atoms that every match holds, looked for first: most texts already fail here.
  std::vector<Byte> needed_bytes_;
  std::vector<Piece> needed_pieces_;
  uint32_t needed_byte_atoms_ = 0;
  uint32_t needed_ = 0;
  bool needed_suffice_ = false;
  // The others, for the texts that hold all of those.
  std::array<uint32_t, 256> byte_atoms_{};  // by byte, which is lower-cased first
  bool other_bytes_ = false;
  std::vector<Piece> other_pieces_;
  uint32_t other_piece_atoms_ = 0;

  std::unique_ptr<std::atomic<uint8_t>[]> answers_;  // by set of atoms held
  mutable std::mutex asking_;                        // one thread at a time asks RE2
};

}  // namespace ruze::core::duvoro
