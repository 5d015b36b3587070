// Opening a volume as a device, and reading it. One thread at a time for each volume.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ruze-base/bytes.h"
#include "ruze-base/result.h"
#include "ruze-fs/ntfs/runlist.h"
#include "ruze-platform/volume_device.h"

namespace ruze::fs::ntfs {

// `letter` may be in either case.
Result<std::unique_ptr<platform::VolumeDevice>> open_volume(char letter,
                                                            platform::VolumeAccess access,
                                                            const platform::VolumeOpener& open);

// A device takes only whole sectors.
Result<> read_exact_at(platform::VolumeDevice& volume, uint64_t offset, MutableBytes buffer);

// Any `length` bytes of a stream, read as whole clusters. The runs must lie inside the volume.
Result<std::string> read_stream_range(platform::VolumeDevice& volume, const Runlist& runs,
                                      uint64_t cluster_size, uint64_t offset, uint64_t length);

}  // namespace ruze::fs::ntfs
