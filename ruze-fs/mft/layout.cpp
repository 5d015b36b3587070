// The table is a file like any other and has its runlist in its own record 0. When that list is too
// long for one record, it goes on in extension records, which the first part of it must reach.
#include "ruze-fs/mft/layout.h"

#include <algorithm>
#include <array>
#include <set>

#include "ruze-fs/ntfs/mft_record.h"
#include "ruze-fs/ntfs/volume.h"

namespace ruze::fs::mft {
namespace {

using ntfs::MftExtent;
using ntfs::MftRecord;
using ntfs::Runlist;

constexpr uint64_t MAX_ATTRIBUTE_LIST_SIZE = 64 << 20;

bool restore_record(std::string& record) {
  return ntfs::is_file_record(bytes_of(record)) && ntfs::apply_fixups(mutable_bytes_of(record));
}

class Locator {
 public:
  Locator(platform::VolumeDevice& volume, ntfs::VolumeGeometry geometry)
      : volume_(volume), geometry_(geometry) {}

  Result<ntfs::Stream> find_table() {
    MftRecord first = TRY(read_first_record());
    if (first.attribute_list) {
      const std::string list = TRY(read_attribute_list(*first.attribute_list));
      TRY(gather_extents(bytes_of(list), first.extents));
    } else if (first.extents.empty()) {
      return fail("$MFT has no data runs");
    }
    return assemble(std::move(first.extents));
  }

 private:
  Result<std::string> read(const Runlist& runs, uint64_t offset, uint64_t length) {
    return ntfs::read_stream_range(volume_, runs, geometry_.cluster_size, offset, length);
  }

  Result<ntfs::Stream> assemble(std::vector<MftExtent> extents) const {
    ntfs::Stream table = TRY(ntfs::assemble_mft_runs(std::move(extents)));
    TRY(ntfs::check_runs_in_volume(table.runs, geometry_.volume_clusters));
    return table;
  }

  Result<MftRecord> read_first_record() {
    const uint64_t clusters = (geometry_.record_size - 1) / geometry_.cluster_size + 1;
    const Runlist runs = {{geometry_.mft_lcn, clusters}};
    TRY(ntfs::check_runs_in_volume(runs, geometry_.volume_clusters));
    std::string record = TRY(read(runs, 0, geometry_.record_size));
    if (!restore_record(record)) return fail("$MFT record 0 is corrupt");
    return ntfs::parse_mft_record(bytes_of(record));
  }

  Result<MftRecord> read_extension_record(const Runlist& runs, uint64_t number) {
    uint64_t offset = 0;
    if (__builtin_mul_overflow(number, geometry_.record_size, &offset)) {
      return fail("$MFT extension record number out of range");
    }
    std::string record = TRY(with_context(read(runs, offset, geometry_.record_size),
                                          "reading $MFT extension record {}", number));
    if (!restore_record(record)) return fail("$MFT extension record {} is corrupt", number);
    return ntfs::parse_mft_record(bytes_of(record));
  }

  Result<std::string> read_attribute_list(const ntfs::AttrListSource& source) {
    if (const auto* resident = std::get_if<std::string>(&source)) return *resident;
    const auto& [runs, size] = std::get<ntfs::Stream>(source);
    if (size > MAX_ATTRIBUTE_LIST_SIZE) {
      return fail("$MFT attribute list too large ({} bytes)", size);
    }
    TRY(ntfs::check_runs_in_volume(runs, geometry_.volume_clusters));
    return read(runs, 0, size);
  }

  // Adds to the extents of record 0 those that the list names.
  Result<> gather_extents(Bytes list, std::vector<MftExtent>& extents) {
    const ntfs::Stream reachable = TRY(assemble(extents));
    std::set<uint64_t> known_vcns, read_records = {0};
    for (const MftExtent& extent : extents) known_vcns.insert(extent.starting_vcn);

    for (const ntfs::AttrListEntry& entry : ntfs::parse_attribute_list(list)) {
      if (entry.type != ntfs::AttributeType::Data || entry.is_named) continue;
      if (known_vcns.contains(entry.starting_vcn)) continue;
      if (!read_records.insert(entry.record).second) continue;
      MftRecord extension = TRY(read_extension_record(reachable.runs, entry.record));
      for (MftExtent& extent : extension.extents) {
        if (known_vcns.insert(extent.starting_vcn).second) extents.push_back(std::move(extent));
      }
    }
    return {};
  }

  platform::VolumeDevice& volume_;
  ntfs::VolumeGeometry geometry_;
};

}  // namespace

Result<MftLayout> locate_mft(platform::VolumeDevice& volume) {
  std::array<uint8_t, ntfs::BOOT_SECTOR_READ_SIZE> sector{};
  TRY(with_context(ntfs::read_exact_at(volume, 0, sector), "reading boot sector"));
  const ntfs::VolumeGeometry geometry = TRY(ntfs::parse_boot_sector(sector));
  ntfs::Stream table = TRY(Locator(volume, geometry).find_table());

  uint64_t allocated = 0;
  for (const ntfs::DataRun& run : table.runs) allocated += run.length * geometry.cluster_size;
  return MftLayout{geometry, std::move(table.runs), std::min(table.data_size, allocated)};
}

}  // namespace ruze::fs::mft
