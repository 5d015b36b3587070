#include "ruze-fs/ntfs/runlist.h"

namespace ruze::fs::ntfs {
namespace {

// These take one to eight bytes.
uint64_t unsigned_value(Bytes bytes) {
  uint64_t value = 0;
  std::memcpy(&value, bytes.data(), bytes.size());
  return value;
}

int64_t signed_value(Bytes bytes) {
  const size_t unused_bits = 64 - 8 * bytes.size();
  return static_cast<int64_t>(unsigned_value(bytes) << unused_bits) >> unused_bits;
}

bool ends_within(uint64_t start, uint64_t length, uint64_t bound) {
  return start <= bound && length <= bound - start;
}

}  // namespace

Result<Runlist> decode_runlist(Bytes mapping_pairs) {
  Runlist runs;
  int64_t lcn = 0;
  for (size_t at = 0; at < mapping_pairs.size() && mapping_pairs[at] != 0;) {
    const size_t length_size = mapping_pairs[at] & 0xF, offset_size = mapping_pairs[at] >> 4;
    const auto fields = slice(mapping_pairs, at + 1, length_size + offset_size);
    if (length_size == 0 || length_size > 8 || offset_size > 8 || !fields) {
      return fail("corrupt runlist at byte {}", at);
    }
    DataRun& run = runs.emplace_back(DataRun{.length = unsigned_value(fields->first(length_size))});
    if (run.length == 0) return fail("zero-length run in runlist");
    if (offset_size > 0) {
      if (__builtin_add_overflow(lcn, signed_value(fields->last(offset_size)), &lcn)) {
        return fail("runlist LCN overflow");
      }
      if (lcn < 0) return fail("negative LCN in runlist");
      run.lcn = lcn;
    }
    at += 1 + fields->size();
  }
  return runs;
}

Result<> check_runs_in_volume(const Runlist& runs, uint64_t volume_clusters) {
  uint64_t vcn = 0;
  for (const auto& [lcn, length] : runs) {
    if (!ends_within(vcn, length, volume_clusters)) return fail("runlist longer than the volume");
    if (lcn && !ends_within(*lcn, length, volume_clusters)) {
      return fail("run at cluster {} (+{}) lies beyond the end of the volume", *lcn, length);
    }
    vcn += length;
  }
  return {};
}

}  // namespace ruze::fs::ntfs
