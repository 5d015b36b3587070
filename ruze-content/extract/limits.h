// How much of a document is read and kept.
#pragma once

#include <cstddef>
#include <string>

namespace ruze::content {

inline constexpr size_t MIB = size_t{1} << 20;

// The most text, in bytes of UTF-8, that one document gives.
inline constexpr size_t MAX_TEXT_SIZE = 8 * MIB;

// Whether a reader can stop: whatever it added to `text` now would be cut off again.
inline bool is_full(const std::string& text) { return text.size() >= MAX_TEXT_SIZE; }

}  // namespace ruze::content
