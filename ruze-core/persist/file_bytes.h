// The whole of a file in memory, read by several threads at once: one thread alone spends most of
// the time on the first touch of each page it copies into. Any thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "ruze-base/bytes.h"
#include "ruze-base/result.h"
#include "ruze-core/support/big_vector.h"
#include "ruze-platform/file.h"

namespace ruze::core::persist {

class FileBytes {
 public:
  static FileBytes read(const platform::File& file, uint64_t size);

  // What could be read, from the start on.
  Bytes bytes() const { return Bytes(buffer_).first(readable_); }
  // Why nothing follows: the end of the file, or the error of the read that failed there.
  const Error& end() const { return end_; }

 private:
  FileBytes(BigVector<uint8_t> buffer, size_t readable, Error end)
      : buffer_(std::move(buffer)), readable_(readable), end_(std::move(end)) {}

  BigVector<uint8_t> buffer_;
  size_t readable_;
  Error end_;
};

}  // namespace ruze::core::persist
