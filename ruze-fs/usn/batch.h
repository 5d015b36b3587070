// Turns pending changes into a batch for the index, by asking the volume what has become of each
// file. The journal itself knows neither sizes nor times. One thread at a time.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "ruze-fs/usn/change.h"
#include "ruze-fs/usn/pending.h"
#include "ruze-platform/volume_device.h"

namespace ruze::fs::usn {

class BatchMaker {
 public:
  explicit BatchMaker(platform::VolumeDevice& volume) : volume_(volume) {}

  // May be empty.
  std::vector<UsnChange> make_batch(const std::vector<PendingUsnChange>& pending);

 private:
  // Not so the volume's own folders, which the scan leaves out.
  bool is_indexed_folder(uint64_t reference);

  platform::VolumeDevice& volume_;
  std::unordered_map<uint64_t, bool> inside_extend_;  // by the reference of a parent folder
};

}  // namespace ruze::fs::usn
