// Indexing an NTFS drive with administrator rights: catch up from the saved journal position or
// scan the master file table, then follow the journal. Runs on the volume worker's thread.
#pragma once

#include <functional>

#include "app/indexing/volume_job.h"
#include "ruze-fs/mft/scan.h"
#include "ruze-fs/usn/follow.h"

namespace ruze::app {

// The two ways of reading a drive. Tests put their own in.
struct NtfsDrive {
  std::function<Result<fs::JournalPos>(core::VolumeBuilder&, const fs::mft::Progress&)> scan;
  std::function<Result<>(fs::JournalPos from, const StopFlag&, const fs::usn::Sink&)> follow;
};

NtfsDrive ntfs_drive(char letter);

enum class NtfsEnd { Stopped, GaveUp };

// A cycle that fails is followed by a new scan; the third failure in a row gives up. The error is
// that of an index which cannot take the volume, and which no other way of reading would mend.
Result<NtfsEnd> run_ntfs_cycles(const VolumeJob& job, const NtfsDrive& drive);

}  // namespace ruze::app
