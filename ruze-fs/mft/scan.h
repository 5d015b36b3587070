// Fills a builder straight from an NTFS volume's master file table. Needs administrator rights.
// The builder and the progress callback are used on the caller's thread alone.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "ruze-base/result.h"
#include "ruze-core/index/volume_builder.h"
#include "ruze-fs/usn/journal.h"
#include "ruze-platform/volume_device.h"

namespace ruze::fs::mft {

// Called with (0, total) first, and then after every chunk of the table.
using Progress = std::function<void(uint64_t records_done, uint64_t record_count)>;

// How long each stage of a scan worked, the time it waited for the others left out. The stages
// overlap, so the slowest sets the pace. For measurements.
struct StageTimes {
  std::chrono::nanoseconds reading{};
  std::chrono::nanoseconds parsing{};
  std::chrono::nanoseconds writing{};  // into the builder, on the caller's thread
};

// Gives the journal's position from before the scan, creating the journal when there is none. It
// cannot be stopped. After an error the builder is of no use.
Result<JournalPos> scan_volume(char letter, core::VolumeBuilder& builder, const Progress& progress,
                               const platform::VolumeOpener& open = platform::open_volume_device,
                               StageTimes* times = nullptr);

}  // namespace ruze::fs::mft
