// Reads index.bin front to back, and sums up what was taken for its checksum. A block of records
// is read by several threads at once, since one thread alone spends most of its time on the pages
// it copies into, and summed up while it is used. A damaged size never makes it allocate more than
// the file holds. One thread at a time.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "ruze-base/bytes.h"
#include "ruze-base/result.h"
#include "ruze-core/persist/checksum.h"
#include "ruze-core/support/big_vector.h"
#include "ruze-platform/file.h"

namespace ruze::core::persist {

class FileReader {
 public:
  // Far more than the longest record, and enough records to share out.
  static constexpr size_t BLOCK_SIZE = size_t{16} << 20;

  FileReader(platform::File file, uint64_t size) : file_(std::move(file)), size_(size) {}

  uint64_t remaining() const { return size_ - offset_ + (filled_ - taken_); }

  // Valid until the next call. A read past the end of the file fails as the system's does.
  Result<std::string_view> take(size_t size);

  template <class Fixed>
  Result<Fixed> read() {
    Fixed value;
    std::memcpy(&value, TRY(take(sizeof value)).data(), sizeof value);
    return value;
  }

  Result<std::string> read_blob() {
    const auto size = TRY(read<uint32_t>());
    return std::string(TRY(take(size)));
  }

  // What follows: a block, or the rest of the file when that is shorter.
  Result<Bytes> ahead();
  // Takes the first `size` bytes of `ahead`, and sums them up alongside `use`, on the work pool.
  Result<> take_using(size_t size, const std::function<Result<>()>& use);

  // The checksum of what was taken since the last call.
  uint64_t take_checksum() {
    sum_taken();
    return std::exchange(checksum_, {}).finish();
  }

 private:
  void sum_taken();
  // Keeps what was not taken, and reads on until `wanted` bytes are there.
  Result<> refill(size_t wanted);
  // Fills `buffer` from `offset` on, a piece per thread; fewer bytes only at the file's end.
  Result<size_t> read_at(uint64_t offset, MutableBytes buffer) const;

  platform::File file_;
  uint64_t size_;
  uint64_t offset_ = 0;  // of the buffer's filled end in the file
  BigVector<uint8_t> buffer_;
  size_t filled_ = 0, taken_ = 0, summed_ = 0;
  IndexChecksum checksum_;
};

}  // namespace ruze::core::persist
