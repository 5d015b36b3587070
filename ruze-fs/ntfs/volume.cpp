#include "ruze-fs/ntfs/volume.h"

#include <fmt/format.h>

#include <algorithm>

#include "ruze-base/ascii.h"

namespace ruze::fs::ntfs {

Result<std::unique_ptr<platform::VolumeDevice>> open_volume(char letter,
                                                            platform::VolumeAccess access,
                                                            const platform::VolumeOpener& open) {
  if (!ascii::is_letter(letter)) return fail("invalid drive letter {:?}", letter);
  const char drive = ascii::to_upper(letter);
  return with_context(open(drive, access),
                      R"(cannot open volume \\.\{}: (administrator rights required))", drive);
}

Result<> read_exact_at(platform::VolumeDevice& volume, uint64_t offset, MutableBytes buffer) {
  while (!buffer.empty()) {
    const size_t count =
        TRY(with_context(volume.read_at(offset, buffer), "volume read at offset {}", offset));
    if (count == 0) return fail("unexpected end of volume at offset {}", offset);
    buffer = buffer.subspan(count);
    offset += count;
  }
  return {};
}

Result<std::string> read_stream_range(platform::VolumeDevice& volume, const Runlist& runs,
                                      uint64_t cluster_size, uint64_t offset, uint64_t length) {
  if (length == 0) return {};
  uint64_t last_byte = 0, size = 0;
  if (__builtin_add_overflow(offset, length - 1, &last_byte)) return fail("read offset overflow");
  const uint64_t first_vcn = offset / cluster_size, end_vcn = last_byte / cluster_size + 1;
  if (__builtin_mul_overflow(end_vcn - first_vcn, cluster_size, &size)) {
    return fail("read too large");
  }

  std::string clusters(size, '\0');
  uint64_t run_start = 0;
  for (const DataRun& run : runs) {
    const uint64_t from = std::max(run_start, first_vcn);
    const uint64_t to = std::min(run_start + run.length, end_vcn);
    if (run.lcn && from < to) {
      TRY(read_exact_at(volume, (*run.lcn + from - run_start) * cluster_size,
                        mutable_bytes_of(clusters).subspan((from - first_vcn) * cluster_size,
                                                           (to - from) * cluster_size)));
    }
    if (to == end_vcn) return clusters.substr(offset % cluster_size, length);
    run_start += run.length;
  }
  return fail("virtual cluster {} is not mapped by the runlist", end_vcn - 1);
}

}  // namespace ruze::fs::ntfs
