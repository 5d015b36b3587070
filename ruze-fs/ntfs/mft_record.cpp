#include "ruze-fs/ntfs/mft_record.h"

#include <algorithm>

namespace ruze::fs::ntfs {
namespace {

constexpr size_t LIST_ENTRY_HEADER_SIZE = 26;

Result<AttrListSource> read_list_source(const Attribute& list) {
  if (list.is_resident()) {
    const auto value = list.value();
    if (!value) return fail("bad $ATTRIBUTE_LIST");
    return std::string(text_of(*value));
  }
  const auto mapping_pairs = list.mapping_pairs();
  if (!mapping_pairs) return fail("truncated $ATTRIBUTE_LIST runlist");
  Runlist runs = TRY(decode_runlist(*mapping_pairs));
  return Stream{std::move(runs), list.data_size().value_or(0)};
}

Result<MftExtent> read_extent(const Attribute& data) {
  const auto starting_vcn = data.starting_vcn();
  if (!starting_vcn) return fail("truncated $DATA header");
  const auto mapping_pairs = data.mapping_pairs();
  if (!mapping_pairs) return fail("truncated $DATA runlist");
  Runlist runs = TRY(decode_runlist(*mapping_pairs));
  return MftExtent{*starting_vcn, std::move(runs),
                   starting_vcn == 0 ? data.data_size() : std::nullopt};
}

}  // namespace

Result<MftRecord> parse_mft_record(Bytes record) {
  if (!is_file_record(record)) return fail("not a FILE record");
  MftRecord parsed;
  AttributeWalk attributes(record);
  while (const auto attribute = attributes.next()) {
    if (attribute->type() == AttributeType::AttributeList) {
      parsed.attribute_list = TRY(read_list_source(*attribute));
    } else if (attribute->type() == AttributeType::Data && !attribute->is_resident() &&
               !attribute->is_named()) {
      parsed.extents.push_back(TRY(read_extent(*attribute)));
    }
  }
  return parsed;
}

std::vector<AttrListEntry> parse_attribute_list(Bytes list) {
  std::vector<AttrListEntry> entries;
  for (;;) {
    const AttributeType type{field<uint32_t>(list, 0)};
    const size_t size = field<uint16_t>(list, 4);
    if (type == AttributeType::End || size < LIST_ENTRY_HEADER_SIZE || size > list.size()) break;
    entries.push_back({.type = type,
                       .is_named = field<uint8_t>(list, 6) != 0,
                       .starting_vcn = field<uint64_t>(list, 8),
                       .record = record_number(field<uint64_t>(list, 16))});
    list = list.subspan(size);
  }
  return entries;
}

Result<Stream> assemble_mft_runs(std::vector<MftExtent> extents) {
  std::ranges::sort(extents, {}, &MftExtent::starting_vcn);
  Runlist joined;
  uint64_t vcn = 0;
  for (const MftExtent& extent : extents) {
    if (extent.starting_vcn != vcn) {
      return fail("$MFT runlist gap at VCN {} (next extent starts at {})", vcn,
                  extent.starting_vcn);
    }
    for (const DataRun& run : extent.runs) {
      if (__builtin_add_overflow(vcn, run.length, &vcn)) return fail("$MFT runlist overflow");
      joined.push_back(run);
    }
  }
  if (extents.empty() || !extents.front().data_size) return fail("$MFT data size missing");
  return Stream{std::move(joined), *extents.front().data_size};
}

}  // namespace ruze::fs::ntfs
