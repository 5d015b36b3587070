// A growing run of bytes with readable padding behind its end, so that text inside it can be
// compared many bytes at a time wherever it stops. As thread-safe as std::string.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

namespace ruze::core {

// Text that is followed by at least PADDING readable bytes of any value.
class PaddedText : public std::string_view {
 public:
  static constexpr size_t PADDING = 32;

 private:
  friend class TextBuffer;
  PaddedText(const char* bytes, size_t size) : std::string_view(bytes, size) {}
};

class TextBuffer {
 public:
  explicit TextBuffer(size_t capacity = 256) { reallocate(capacity); }

  size_t size() const { return size_; }
  PaddedText text() const { return slice(0, size_); }
  PaddedText slice(size_t offset, size_t size) const { return {bytes_.get() + offset, size}; }

  // Makes room for `extra` more bytes. Grows gently, since an arena holds hundreds of megabytes.
  void reserve_more(size_t extra) {
    if (size_ + extra > capacity_) reallocate(size_ + extra + (size_ + extra) / 4);
  }

  // Adds `count` bytes, which the caller fills.
  char* extend(size_t count) {
    reserve_more(count);
    size_ += count;
    return bytes_.get() + size_ - count;
  }

  void append(std::string_view text) {
    if (!text.empty()) std::memcpy(extend(text.size()), text.data(), text.size());
  }
  void truncate(size_t size) { size_ = size; }

 private:
  void reallocate(size_t capacity) {
    auto bytes = std::make_unique_for_overwrite<char[]>(capacity + PaddedText::PADDING);
    if (size_ > 0) std::memcpy(bytes.get(), bytes_.get(), size_);
    bytes_ = std::move(bytes);
    capacity_ = capacity;
  }

  std::unique_ptr<char[]> bytes_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace ruze::core
