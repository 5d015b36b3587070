// Text and paths as Windows takes and gives them. Any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ruze-base/result.h"

namespace ruze::platform {

std::string from_wide(std::wstring_view text);
std::wstring to_wide(std::string_view text);

// For a NUL-terminated argument: refuses text that a NUL would cut short.
Result<std::wstring> to_wide_argument(std::string_view text);

// The same for a path, which gets the \\?\ form when it is too long for the plain one.
Result<std::wstring> to_wide_path(std::string_view path);

// For the calls `fill(buffer, capacity)` that answer with the text's length, or with at least the
// capacity when it does not fit, or with 0 when they fail.
template <class Fill>
std::optional<std::wstring> read_wide_text(Fill fill) {
  for (std::wstring text(512, L'\0');; text.resize(text.size() * 2)) {
    const size_t size = fill(text.data(), static_cast<unsigned long>(text.size()));
    if (size == 0) return std::nullopt;
    if (size < text.size()) return text.substr(0, size);
  }
}

}  // namespace ruze::platform
