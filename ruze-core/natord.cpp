#include "ruze-core/natord.h"

#include <algorithm>
#include <cstdint>

#include "ruze-base/ascii.h"
#include "ruze-base/strings.h"

namespace ruze::core::natord {
namespace {

std::string_view leading_digits(std::string_view text) {
  size_t size = 0;
  while (size < text.size() && ascii::is_digit(text[size])) ++size;
  return text.substr(0, size);
}

// Never converts the digits, so a run may be of any length.
std::strong_ordering compare_numbers(std::string_view a, std::string_view b) {
  const std::string_view significant_a = strip_leading(a, "0");
  const std::string_view significant_b = strip_leading(b, "0");
  if (const auto order = significant_a.size() <=> significant_b.size(); order != 0) return order;
  if (const auto order = significant_a <=> significant_b; order != 0) return order;
  return a.size() <=> b.size();
}

}  // namespace

std::strong_ordering compare(std::string_view a, std::string_view b) {
  // Only identical runs of digits are equal, so all that both share before the run in which they
  // part decides nothing.
  const size_t differ = std::ranges::mismatch(a, b).in1 - a.begin();
  if (differ == a.size() && differ == b.size()) return std::strong_ordering::equal;
  size_t run = differ;
  while (run > 0 && ascii::is_digit(a[run - 1])) --run;

  const std::string_view digits_a = leading_digits(a.substr(run));
  const std::string_view digits_b = leading_digits(b.substr(run));
  if (!digits_a.empty() && !digits_b.empty()) {
    if (const auto order = compare_numbers(digits_a, digits_b); order != 0) return order;
  }
  if (differ == a.size() || differ == b.size()) return a.size() <=> b.size();
  return static_cast<uint8_t>(a[differ]) <=> static_cast<uint8_t>(b[differ]);
}

}  // namespace ruze::core::natord
