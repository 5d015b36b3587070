// The geometry of an NTFS volume, from its first sector. Any thread.
#pragma once

#include <cstdint>

#include "ruze-base/bytes.h"
#include "ruze-base/result.h"

namespace ruze::fs::ntfs {

// Whole sectors on every volume.
inline constexpr size_t BOOT_SECTOR_READ_SIZE = 4096;

struct VolumeGeometry {
  uint64_t cluster_size = 0;  // a power of two
  uint64_t record_size = 0;   // a power of two
  uint64_t mft_lcn = 0;       // the first cluster of the master file table
  // The bound for every runlist. So many clusters never overflow a count of bytes.
  uint64_t volume_clusters = 0;
};

Result<VolumeGeometry> parse_boot_sector(Bytes sector);

}  // namespace ruze::fs::ntfs
