// Finding a word in names. Names are so short that a library search would spend its time getting
// started; this one tries 32 places at once by the word's first and last byte. Any thread.
#pragma once

#include <emmintrin.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "ruze-base/ascii.h"
#include "ruze-core/support/text_buffer.h"

namespace ruze::core {

class SubstringSearcher {
 public:
  explicit SubstringSearcher(std::string needle)
      : needle_(std::move(needle)),
        first_(_mm_set1_epi8(needle_.empty() ? '\0' : needle_.front())),
        last_(_mm_set1_epi8(needle_.empty() ? '\0' : needle_.back())) {}

  bool occurs_in(PaddedText text) const { return needle_.empty() || find(text, 0) != NOT_FOUND; }

  // Whether it occurs with no letter, digit, underscore or non-ASCII character on either side.
  bool occurs_as_word_in(PaddedText text) const {
    if (needle_.empty()) return true;
    for (size_t at = 0; (at = find(text, at)) != NOT_FOUND; at += needle_.size()) {
      const size_t end = at + needle_.size();
      if ((at == 0 || !is_word_byte(text[at - 1])) &&
          (end == text.size() || !is_word_byte(text[end]))) {
        return true;
      }
    }
    return false;
  }

 private:
  static constexpr size_t NOT_FOUND = std::string_view::npos;
  static constexpr size_t STEP = 2 * sizeof(__m128i);
  static_assert(STEP <= PaddedText::PADDING);

  static bool is_word_byte(char byte) {
    return ascii::is_alphanumeric(byte) || byte == '_' || !ascii::is_ascii(byte);
  }

  // One bit for each of the 16 places from `place` on where both ends of the needle fit.
  uint32_t ends_fit(const char* place) const {
    const auto load = [](const char* from) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    };
    return _mm_movemask_epi8(
        _mm_and_si128(_mm_cmpeq_epi8(load(place), first_),
                      _mm_cmpeq_epi8(load(place + needle_.size() - 1), last_)));
  }

  // The first occurrence from `from` on. The needle is not empty.
  size_t find(PaddedText text, size_t from) const {
    const size_t size = needle_.size();
    for (size_t at = from; at + size <= text.size(); at += STEP) {
      const char* place = text.data() + at;
      const size_t places = std::min(text.size() - size - at + 1, STEP);
      uint64_t fits = ends_fit(place) | ends_fit(place + STEP / 2) << (STEP / 2);
      for (fits &= (uint64_t{1} << places) - 1; fits != 0; fits &= fits - 1) {
        const int offset = std::countr_zero(fits);
        if (size <= 2 || std::memcmp(place + offset, needle_.data(), size) == 0) return at + offset;
      }
    }
    return NOT_FOUND;
  }

  std::string needle_;
  __m128i first_;
  __m128i last_;
};

}  // namespace ruze::core
