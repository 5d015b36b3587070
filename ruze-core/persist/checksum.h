// The checksum at the end of index.bin. It notices damage, not forgery. One thread at a time.
#pragma once

#include <cstdint>

#include "ruze-base/bytes.h"

namespace ruze::core::persist {

class IndexChecksum {
 public:
  // The result does not depend on how the bytes are cut into pieces.
  void feed(Bytes bytes);
  uint64_t finish() const;

 private:
  void feed_byte(uint8_t byte);

  uint64_t hash_ = 0x243F'6A88'85A3'08D3;
  uint64_t pending_ = 0;  // the bytes since the last whole word
  uint64_t count_ = 0;
};

}  // namespace ruze::core::persist
