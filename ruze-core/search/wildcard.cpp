/*
 * Matches text against a pattern in which `*` stands for any run and `?` for one UTF-8 character.
 * The constructor cuts out the plain stretches of the pattern, and `matches_stepwise` walks
 * pattern and text together.
 */
#include "ruze-core/search/wildcard.h"

#include <algorithm>

#include "ruze-base/strings.h"
#include "ruze-base/utf.h"

namespace ruze::core {
namespace {

std::string longest_plain_stretch(std::string_view pattern) {
  const std::string starred = replace_all(std::string(pattern), "?", "*");
  // `a?bcd*e` splits into `a`, `bcd` and `e`, giving `bcd`. The copy is needed because the pieces
  // point into `starred`.
  return std::string(std::ranges::max(split(starred, '*'), {}, &std::string_view::size));
}

size_t next_character(std::string_view text, size_t at) {
  do {
    ++at;
  } while (at < text.size() && is_utf8_continuation(text[at]));
  return at;
}

}  // namespace

// With no wildcard, `npos + 1` wraps to 0, so start and end are both the whole pattern.
WildcardPattern::WildcardPattern(std::string_view pattern)
    : pattern_(pattern),
      start_(pattern.substr(0, pattern.find_first_of(WILDCARDS))),
      end_(pattern.substr(pattern.find_last_of(WILDCARDS) + 1)),
      longest_(longest_plain_stretch(pattern)) {}

// Only the last star ever needs to take more, so no pattern can make this exponential.
bool WildcardPattern::matches_stepwise(std::string_view text) const {
  const std::string_view pattern = pattern_;
  size_t in_pattern = 0, in_text = 0;
  size_t after_star = 0;  // 0 until there has been a star
  size_t star_reach = 0;
  while (in_text < text.size()) {
    const bool more = in_pattern < pattern.size();
    // Tested before plain bytes, so that a `*` in the text cannot use up the star.
    if (more && pattern[in_pattern] == '*') {
      after_star = ++in_pattern;
      star_reach = in_text;
      if (after_star == pattern.size()) return true;
    } else if (more && pattern[in_pattern] == '?') {
      in_text = next_character(text, in_text);
      ++in_pattern;
    } else if (more && pattern[in_pattern] == text[in_text]) {
      ++in_text;
      ++in_pattern;
    } else if (after_star > 0) {
      // The star takes one more character and the rest is retried: `*ab` on `aab` fails at 0, then
      // fits at 1.
      in_text = star_reach = next_character(text, star_reach);
      in_pattern = after_star;
    } else {
      return false;
    }
  }
  // The text is used up: `a*` still matches `a`, but `a?` does not.
  return strip_leading(pattern.substr(in_pattern), "*").empty();
}

}  // namespace ruze::core
