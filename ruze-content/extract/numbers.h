// Unsigned numbers as documents write them. Any thread.
#pragma once

#include <optional>
#include <string_view>

#include "ruze-base/strings.h"

namespace ruze::content {

// The number that is all of `text`, if it fits. A plus sign may lead.
template <std::unsigned_integral Number>
std::optional<Number> parse_unsigned(std::string_view text, int base = 10) {
  if (text.starts_with('+')) text.remove_prefix(1);
  return parse_number<Number>(text, base);
}

}  // namespace ruze::content
