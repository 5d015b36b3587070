// The rules for names and roots that the index and its users share. Any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ruze::core::util {

// The one case folding of names and paths: full Unicode lower case.
std::string fold_case(std::string_view text);

// Trimmed, with backslashes, ending in one; a drive root gets an upper-case letter.
std::string normalize_root(std::string_view path);

// What follows `prefix` in `text`, if the text starts with it in any letter case.
std::optional<std::string_view> strip_prefix_ignore_case(std::string_view text,
                                                         std::string_view prefix);

// What follows the last dot of a name, if it has one.
constexpr std::optional<std::string_view> extension_of(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  return name.substr(dot + 1);
}

}  // namespace ruze::core::util
