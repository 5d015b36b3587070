// Patterns in which "?" stands for one character and "*" for any number of them. Any thread.
#pragma once

#include <string>
#include <string_view>

#include "ruze-core/search/substring.h"

namespace ruze::core {

inline constexpr std::string_view WILDCARDS = "*?";

class WildcardPattern {
 public:
  // `pattern` holds at least one wildcard.
  explicit WildcardPattern(std::string_view pattern);

  // Whether all of `text` matches. The plain parts turn most names down before the slow part.
  bool matches(PaddedText text) const {
    return (start_.empty() || text.starts_with(start_)) && longest_.occurs_in(text) &&
           (end_.empty() || text.ends_with(end_)) && matches_stepwise(text);
  }

 private:
  bool matches_stepwise(std::string_view text) const;

  std::string pattern_;
  std::string start_;          // before the first wildcard
  std::string end_;            // after the last
  SubstringSearcher longest_;  // the longest stretch without one
};

}  // namespace ruze::core
