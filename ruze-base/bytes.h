// The bounds-checked way to read untrusted bytes. Numbers are little-endian, as on both systems.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace ruze {

using Bytes = std::span<const uint8_t>;
using MutableBytes = std::span<uint8_t>;

inline Bytes bytes_of(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}
inline MutableBytes mutable_bytes_of(std::string& text) {
  return {reinterpret_cast<uint8_t*>(text.data()), text.size()};
}
inline std::string_view text_of(Bytes bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// These two are always inlined: parsers call them millions of times, for a few bytes each, and
// the check and the copy then come down to a few instructions.

// The `size` bytes at `offset`, if they all lie inside.
[[gnu::always_inline]] inline std::optional<Bytes> slice(Bytes bytes, uint64_t offset,
                                                         uint64_t size) {
  if (offset > bytes.size() || size > bytes.size() - offset) return std::nullopt;
  return bytes.subspan(offset, size);
}

// The number at `offset`, if it lies inside.
template <class Number>
[[gnu::always_inline]] inline std::optional<Number> read_le(Bytes bytes, uint64_t offset) {
  static_assert(std::is_arithmetic_v<Number>);
  const auto found = slice(bytes, offset, sizeof(Number));
  if (!found) return std::nullopt;
  Number value;
  std::memcpy(&value, found->data(), sizeof value);
  return value;
}

template <class Number>
void append_le(std::string& out, Number value) {
  static_assert(std::is_arithmetic_v<Number>);
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Reads front to back. A read that does not fit gives nothing and does not advance.
class ByteReader {
 public:
  explicit ByteReader(Bytes bytes) : rest_(bytes) {}

  size_t remaining() const { return rest_.size(); }

  std::optional<Bytes> take(uint64_t size) {
    const auto taken = slice(rest_, 0, size);
    if (taken) rest_ = rest_.subspan(size);
    return taken;
  }

  template <class Number>
  std::optional<Number> read() {
    const auto taken = take(sizeof(Number));
    return taken ? read_le<Number>(*taken, 0) : std::nullopt;
  }

 private:
  Bytes rest_;
};

}  // namespace ruze
