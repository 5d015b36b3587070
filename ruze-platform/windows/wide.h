// Text and paths as Windows takes and gives them. Any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ruze-base/result.h"

namespace ruze::platform {

// CreateDirectoryW has the tightest limit: it keeps room for a short name below MAX_PATH.
inline constexpr size_t MAX_PLAIN_PATH = 247;

std::string from_wide(std::wstring_view text);
std::wstring to_wide(std::string_view text);

// For a NUL-terminated argument: refuses text that a NUL would cut short.
Result<std::wstring> to_wide_argument(std::string_view text);

// The same for a path, which gets the \\?\ form when it is too long for the plain one.
Result<std::wstring> to_wide_path(std::string_view path);

// `path` made absolute, with its slashes and dots resolved.
Result<std::wstring> full_path(const std::wstring& path);
// The \\?\ form of a full path, which Windows takes literally and at any length.
std::wstring extended_path(const std::wstring& full);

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
