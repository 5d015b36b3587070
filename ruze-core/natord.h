// Natural order: bytes by value, but runs of digits as numbers, so "a2" precedes "a10". Any thread.
#pragma once

#include <compare>
#include <string_view>

namespace ruze::core::natord {

// Equal only for identical texts: of two equal numbers, the one with fewer leading zeros is less.
std::strong_ordering compare(std::string_view a, std::string_view b);

inline bool less(std::string_view a, std::string_view b) { return compare(a, b) < 0; }

}  // namespace ruze::core::natord
