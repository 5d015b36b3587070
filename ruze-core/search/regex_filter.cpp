#include "ruze-core/search/regex_filter.h"

#include <algorithm>
#include <bit>

#include "ruze-base/ascii.h"

namespace ruze::core::duvoro {
namespace {

PaddedText lower_ascii(PaddedText text, TextBuffer& lowered) {
  lowered.truncate(0);
  std::ranges::transform(text, lowered.extend(text.size()),
                         [](char byte) { return ascii::to_lower(byte); });
  return lowered.text();
}

// What one look at every byte tells: which of the given one-byte atoms the text holds once
// lower-cased, and whether it has upper-case letters or bytes beyond ASCII. Thirty-two bytes at a
// time, so that a name takes one round: a second one, taken or not, would be hard to predict.
struct Glance {
  template <class Byte>
  Glance(PaddedText text, const std::vector<Byte>& bytes) {
    constexpr size_t HALF = sizeof(__m128i), BLOCK = 2 * HALF;
    static_assert(BLOCK <= PaddedText::PADDING);
    uint32_t upper = 0, high = 0;
    for (size_t at = 0; at < text.size(); at += BLOCK) {
      const size_t left = text.size() - at;
      const uint32_t inside = left >= BLOCK ? ~uint32_t{0} : (uint32_t{1} << left) - 1;
      const __m128i low_half = load(text.data() + at), high_half = load(text.data() + at + HALF);
      const __m128i upper_low = is_upper(low_half), upper_high = is_upper(high_half);
      upper |= both(upper_low, upper_high) & inside;
      high |= both(low_half, high_half) & inside;
      const __m128i lower_low = lower(low_half, upper_low),
                    lower_high = lower(high_half, upper_high);
      for (const Byte& byte : bytes) {
        const uint32_t places = both(_mm_cmpeq_epi8(lower_low, byte.repeated),
                                     _mm_cmpeq_epi8(lower_high, byte.repeated)) &
                                inside;
        atoms |= uint32_t{places != 0} << byte.atom;  // a branch here would be mispredicted
      }
    }
    upper_case = upper != 0;
    beyond_ascii = high != 0;
  }

  static __m128i load(const char* bytes) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  }
  static __m128i is_upper(__m128i bytes) {
    return _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('A' - 1)),
                         _mm_cmplt_epi8(bytes, _mm_set1_epi8('Z' + 1)));
  }
  static __m128i lower(__m128i bytes, __m128i upper) {
    return _mm_or_si128(bytes, _mm_and_si128(upper, _mm_set1_epi8(0x20)));
  }
  // The top bits of the bytes of both halves.
  static uint32_t both(__m128i low, __m128i high) {
    return static_cast<uint32_t>(_mm_movemask_epi8(low)) |
           static_cast<uint32_t>(_mm_movemask_epi8(high)) << sizeof(__m128i);
  }

  uint32_t atoms = 0;
  bool upper_case;
  bool beyond_ascii;
};

}  // namespace

std::unique_ptr<RegexFilter> RegexFilter::of(const RE2& regex) {
  std::unique_ptr<RegexFilter> filter(new RegexFilter());
  int id = 0;
  if (filter->prefilter_.Add(regex.pattern(), regex.options(), &id) != RE2::NoError) return nullptr;
  std::vector<std::string> atoms;
  filter->prefilter_.Compile(&atoms);
  if (atoms.size() > MAX_ATOMS || !filter->prepare(atoms)) return nullptr;
  return filter;
}

bool RegexFilter::prepare(const std::vector<std::string>& atoms) {
  answers_ = std::make_unique<std::atomic<uint8_t>[]>(size_t{1} << atoms.size());
  // When a text holding none of the atoms may match, every text may.
  if (allows(0)) return false;
  uint32_t searched = 0;  // the atoms that an ASCII text can hold
  for (size_t index = 0; index < atoms.size(); ++index) {
    const std::string& atom = atoms[index];
    // Atoms come lower-cased; one that did not would never be seen in a lower-cased text.
    if (atom.empty() || std::ranges::any_of(atom, ascii::is_upper)) return false;
    if (std::ranges::all_of(atom, ascii::is_ascii)) searched |= uint32_t{1} << index;
  }
  for (size_t index = 0; index < atoms.size(); ++index) {
    const std::string& atom = atoms[index];
    const uint32_t bit = uint32_t{1} << index;
    if ((searched & bit) == 0) continue;
    // Holding more atoms never rules a match out: a text without this one holds at most the rest.
    const bool needed = !allows(searched & ~bit);
    if (atom.size() > 1) {
      (needed ? needed_pieces_ : other_pieces_).push_back({SubstringSearcher(atom), bit});
      if (!needed) other_piece_atoms_ |= bit;
    } else if (needed) {
      needed_bytes_.push_back({_mm_set1_epi8(atom[0]), static_cast<int>(index)});
      needed_byte_atoms_ |= bit;
    } else {
      byte_atoms_[static_cast<uint8_t>(atom[0])] |= bit;
      byte_atoms_[static_cast<uint8_t>(ascii::to_upper(atom[0]))] |= bit;
      other_bytes_ = true;
    }
    if (needed) needed_ |= bit;
  }
  needed_suffice_ = allows(needed_);
  return true;
}

bool RegexFilter::may_match(PaddedText text, TextBuffer& lowered) const {
  const Glance glanced(text, needed_bytes_);
  // RE2 lower-cases atoms by Unicode, and folds some letters onto ASCII ones (KELVIN SIGN onto k,
  // LONG S onto s): a text beyond ASCII would need the same folding, so it goes to RE2 untested.
  if (glanced.beyond_ascii) return true;
  if (glanced.atoms != needed_byte_atoms_) return false;
  const bool pieces = !needed_pieces_.empty() || !other_pieces_.empty();
  const PaddedText lower = pieces && glanced.upper_case ? lower_ascii(text, lowered) : text;
  for (const Piece& piece : needed_pieces_) {
    if (!piece.searcher.occurs_in(lower)) return false;
  }
  if (needed_suffice_) return true;

  uint32_t atoms = needed_;
  if (other_bytes_) {
    for (const char byte : text) atoms |= byte_atoms_[static_cast<uint8_t>(byte)];
    // Even with every longer atom too, these bytes may not be enough.
    if (!other_pieces_.empty() && !allows(atoms | other_piece_atoms_)) return false;
  }
  for (const Piece& piece : other_pieces_) {
    if (piece.searcher.occurs_in(lower)) atoms |= piece.atom;
  }
  return allows(atoms);
}

bool RegexFilter::ask(uint32_t atoms) const {
  const std::lock_guard lock(asking_);
  std::vector<int> held;
  for (uint32_t left = atoms; left != 0; left &= left - 1) held.push_back(std::countr_zero(left));
  std::vector<int> passing;
  prefilter_.AllPotentials(held, &passing);
  const uint8_t answer = passing.empty() ? FAILS : PASSES;
  answers_[atoms].store(answer, std::memory_order_relaxed);
  return answer == PASSES;
}

}  // namespace ruze::core::duvoro
