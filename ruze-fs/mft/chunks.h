// Reads the master file table front to back, in pieces large enough to keep a disk busy, into a
// few buffers that go round: the reader fills one, the parse gives it back.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "ruze-base/bytes.h"
#include "ruze-base/channel.h"
#include "ruze-base/result.h"
#include "ruze-fs/mft/layout.h"
#include "ruze-platform/volume_device.h"

namespace ruze::fs::mft {

// Room for one chunk on pages of its own: the system copies into it at full speed, and every page
// is touched once for the whole scan. Empty, it holds nothing and is never given back.
class ChunkBuffer {
 public:
  ChunkBuffer() = default;
  explicit ChunkBuffer(size_t capacity);

  size_t capacity() const { return capacity_; }
  MutableBytes bytes() const { return {data_.get(), size_}; }
  // Up to the capacity. The bytes keep whatever they held.
  void resize(size_t size);

 private:
  struct Release {
    void operator()(uint8_t* data) const;
  };

  std::unique_ptr<uint8_t[], Release> data_;
  size_t capacity_ = 0;
  size_t size_ = 0;
};

// The buffers of one scan. Any thread.
class ChunkBuffers {
 public:
  ChunkBuffers(size_t count, size_t capacity);

  // Waits until one is free. Nothing once closed.
  std::optional<ChunkBuffer> take();
  void give_back(ChunkBuffer buffer);
  // Wakes the reader that waits for a buffer nobody will give back.
  void close() { free_.close(); }
  // How long `take` has waited so far. For the thread that takes them.
  std::chrono::nanoseconds waited() const { return waited_; }

 private:
  Channel<ChunkBuffer> free_;
  std::chrono::nanoseconds waited_{};
};

struct MftChunk {
  uint64_t first_record = 0;
  // Whole records. Empty where the chunk only marks the end of a long sparse stretch.
  ChunkBuffer bytes;
};

// The size of each chunk but perhaps the last.
uint64_t chunk_size(const MftLayout& layout);

// Ends early, with success, when `send` answers false or the buffers are closed.
Result<> read_mft_chunks(platform::VolumeDevice& volume, const MftLayout& layout,
                         ChunkBuffers& buffers, const std::function<bool(MftChunk)>& send);

}  // namespace ruze::fs::mft
