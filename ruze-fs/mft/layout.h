// Finds the master file table of a volume. One thread at a time for each volume.
#pragma once

#include <cstdint>

#include "ruze-base/result.h"
#include "ruze-fs/ntfs/boot_sector.h"
#include "ruze-fs/ntfs/runlist.h"
#include "ruze-platform/volume_device.h"

namespace ruze::fs::mft {

struct MftLayout {
  ntfs::VolumeGeometry geometry;
  ntfs::Runlist runs;       // all inside the volume
  uint64_t byte_count = 0;  // no more than the runs hold

  uint64_t record_count() const { return byte_count / geometry.record_size; }
};

Result<MftLayout> locate_mft(platform::VolumeDevice& volume);

}  // namespace ruze::fs::mft
