// Where the clusters of a stream lie. An LCN numbers a cluster on the volume, a VCN one within its
// stream. Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "ruze-base/bytes.h"
#include "ruze-base/result.h"

namespace ruze::fs::ntfs {

struct DataRun {
  std::optional<uint64_t> lcn;  // none for a sparse run, which reads as zeros
  uint64_t length = 0;          // in clusters

  bool operator==(const DataRun&) const = default;
};

// In the order of the stream, without gaps.
using Runlist = std::vector<DataRun>;

Result<Runlist> decode_runlist(Bytes mapping_pairs);

// Once runs have passed this, no offset or size worked out from them overflows.
Result<> check_runs_in_volume(const Runlist& runs, uint64_t volume_clusters);

}  // namespace ruze::fs::ntfs
