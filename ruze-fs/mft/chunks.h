// Reads the master file table front to back, in pieces large enough to keep a disk busy. Runs on
// the caller's thread.
#pragma once

#include <cstdint>
#include <functional>

#include "ruze-base/result.h"
#include "ruze-core/support/big_vector.h"
#include "ruze-fs/mft/layout.h"
#include "ruze-platform/volume_device.h"

namespace ruze::fs::mft {

struct MftChunk {
  uint64_t first_record = 0;
  // Whole records. None where the chunk only marks the end of a long sparse stretch.
  core::BigVector<uint8_t> bytes;
};

// Ends early, with success, when `send` answers false.
Result<> read_mft_chunks(platform::VolumeDevice& volume, const MftLayout& layout,
                         const std::function<bool(MftChunk)>& send);

}  // namespace ruze::fs::mft
