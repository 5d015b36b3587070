#include "ruze-fs/ntfs/boot_sector.h"

#include <algorithm>
#include <bit>

#include "ruze-fs/ntfs/basics.h"

namespace ruze::fs::ntfs {
namespace {

constexpr uint64_t MAX_CLUSTER_SIZE = 16 << 20;

bool is_power_of_two_within(uint64_t value, uint64_t least, uint64_t most) {
  return std::has_single_bit(value) && value >= least && value <= most;
}

uint64_t saturating_product(uint64_t a, uint64_t b) {
  uint64_t product = 0;
  return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}

// Counts that do not fit the byte are stored as a negative exponent.
Result<uint64_t> decode_sectors_per_cluster(uint8_t stored) {
  if (stored >= 232) return uint64_t{1} << (256 - stored);
  if (stored > 128) return fail("invalid sectors per cluster {:#x}", stored);
  if (!std::has_single_bit(stored)) return fail("invalid sectors per cluster {}", stored);
  return stored;
}

// A count of clusters, or the negative exponent of a size in bytes.
Result<uint64_t> decode_record_size(int8_t stored, uint64_t cluster_size) {
  if (stored == 0) return fail("invalid clusters per MFT record 0");
  if (stored < -20) return fail("invalid MFT record size exponent {}", -stored);
  const uint64_t size = stored < 0 ? uint64_t{1} << -stored : stored * cluster_size;
  if (!is_power_of_two_within(size, 512, 65'536)) {
    return fail("unsupported MFT record size {}", size);
  }
  return size;
}

// Generous by a sector (the copy of the boot sector is not counted) and a partial cluster.
uint64_t cluster_bound(uint64_t total_sectors, uint64_t bytes_per_sector, uint64_t cluster_size) {
  const uint64_t most = UINT64_MAX / cluster_size - 1;
  if (total_sectors == 0 || total_sectors == UINT64_MAX) return most;
  return std::min(saturating_product(total_sectors + 1, bytes_per_sector) / cluster_size + 1, most);
}

}  // namespace

Result<VolumeGeometry> parse_boot_sector(Bytes sector) {
  if (text_of(slice(sector, 3, 8).value_or(Bytes())) != "NTFS    ") {
    return fail("not an NTFS volume");
  }
  const uint64_t bytes_per_sector = field<uint16_t>(sector, 11);
  if (!is_power_of_two_within(bytes_per_sector, 256, 4096)) {
    return fail("invalid bytes per sector {}", bytes_per_sector);
  }
  const uint64_t cluster_size =
      TRY(decode_sectors_per_cluster(field<uint8_t>(sector, 13))) * bytes_per_sector;
  if (cluster_size > MAX_CLUSTER_SIZE) return fail("cluster size {} too large", cluster_size);
  const uint64_t record_size = TRY(decode_record_size(field<int8_t>(sector, 64), cluster_size));

  const auto total_sectors = field<uint64_t>(sector, 40), mft_lcn = field<uint64_t>(sector, 48);
  if (mft_lcn == 0) return fail("invalid $MFT cluster 0");
  if (total_sectors != 0 && saturating_product(mft_lcn, cluster_size) >=
                                saturating_product(total_sectors, bytes_per_sector)) {
    return fail("$MFT location beyond end of volume");
  }
  return VolumeGeometry{cluster_size, record_size, mft_lcn,
                        cluster_bound(total_sectors, bytes_per_sector, cluster_size)};
}

}  // namespace ruze::fs::ntfs
