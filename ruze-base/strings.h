// Splitting, joining and reading numbers from text. Any thread.
#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ruze {

// The pieces between the separators, empty ones included.
inline std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  for (size_t end = 0; (end = text.find(separator)) != std::string_view::npos;) {
    pieces.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  pieces.push_back(text);
  return pieces;
}

template <class Texts>
std::string join(const Texts& texts, std::string_view separator) {
  std::string out;
  std::string_view between;
  for (const auto& text : texts) {
    out.append(between).append(text);
    between = separator;
  }
  return out;
}

// `text` with every `from`, which must not be empty, replaced by `to`.
inline std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// `text` without any of `characters` at its start, or at its end.
constexpr std::string_view strip_leading(std::string_view text, std::string_view characters) {
  const size_t first = text.find_first_not_of(characters);
  return text.substr(first == std::string_view::npos ? text.size() : first);
}
constexpr std::string_view strip_trailing(std::string_view text, std::string_view characters) {
  return text.substr(0, text.find_last_not_of(characters) + 1);
}

// The number that is all of `text`, if it fits. `base` is for integers only.
template <class Number>
std::optional<Number> parse_number(std::string_view text, auto... base) {
  Number value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, base...);
  if (error != std::errc{} || stop != end) return std::nullopt;
  return value;
}

// The double that is all of `text`, a decimal with an optional exponent. One too close to zero for
// any double reads as a zero of its sign, as the nearest value would; one too large reads as none.
inline std::optional<double> parse_real(std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (stop != end) return std::nullopt;
  if (error == std::errc{}) return value;
  if (error != std::errc::result_out_of_range) return std::nullopt;
  // Out of range: the place of the first significant digit against the decimal point says which
  // way.
  const size_t e = std::min(text.find_first_of("eE"), text.size());
  const std::string_view mantissa = text.substr(0, e);
  const double point = std::min(mantissa.find('.'), mantissa.size());
  const double first_digit = mantissa.find_first_not_of("-0.");
  double exponent = 0;
  if (e != text.size()) {
    const std::string_view digits = strip_leading(text.substr(e + 1), "+");
    exponent =
        parse_number<double>(digits).value_or(digits.starts_with('-') ? -INFINITY : INFINITY);
  }
  if (point - first_digit + exponent >= 0) return std::nullopt;
  return text.starts_with('-') ? -0.0 : 0.0;
}

}  // namespace ruze
