/*
 * Builds NTFS structures as byte strings, from the inside out. Values and names are wrapped as
 * resident or non-resident attributes, attributes are joined by plain concatenation and passed to
 * `file_record`, and `volume_image` lays the finished records out behind a boot sector. Fields are
 * written at fixed offsets into zeroed bytes, so whatever is not set stays zero. Journal records
 * stand apart and share only the helpers for names and padding.
 */
#include "ruze-fs/tests/ntfs_bytes.h"

#include "ruze-base/utf.h"

namespace ruze::fs::test {
namespace {

std::string utf16_bytes(std::string_view text) {
  std::string bytes;
  for (const char16_t unit : to_utf16(text)) append_le<uint16_t>(bytes, unit);
  return bytes;
}

// Rounds the whole up to a multiple of 8 with zeros: a header of 24 and a body of 3 make 27, which
// becomes 32.
std::string padded(size_t header_size, std::string_view body) {
  std::string bytes = std::string(header_size, '\0').append(body);
  bytes.resize((bytes.size() + 7) / 8 * 8);
  return bytes;
}

}  // namespace

std::string boot_sector() {
  // 4096 bytes are four clusters of 1024, so a table appended to this lands on cluster 4.
  std::string sector(4096, '\0');
  sector.replace(3, 8, "NTFS    ");
  put<uint16_t>(sector, 11, 512);
  put<uint8_t>(sector, 13, 2);
  put<uint64_t>(sector, 40, 20'000);
  put<uint64_t>(sector, 48, 4);
  // A negative value is a power of two in bytes: -10 gives records of 1024.
  put<int8_t>(sector, 64, -10);
  return sector;
}

std::string resident(uint32_t type, std::string_view value) {
  std::string attribute = padded(24, value);
  put(attribute, 0, type);
  // The padded length, whereas offset 16 holds the exact one. The explicit type matters: a bare
  // `size()` would write eight bytes, over the fields that follow.
  put<uint32_t>(attribute, 4, attribute.size());
  put<uint32_t>(attribute, 16, value.size());
  put<uint16_t>(attribute, 20, 24);
  return attribute;
}

std::string non_resident(uint32_t type, std::string_view mapping_pairs, uint64_t data_size,
                         uint64_t starting_vcn) {
  std::string attribute = padded(64, mapping_pairs);
  put(attribute, 0, type);
  put<uint32_t>(attribute, 4, attribute.size());
  put<uint8_t>(attribute, 8, 1);
  put(attribute, 16, starting_vcn);
  put<uint16_t>(attribute, 32, 64);
  put(attribute, 48, data_size);
  return attribute;
}

std::string standard_information(int64_t created, int64_t modified, uint32_t attributes) {
  std::string value(48, '\0');
  put(value, 0, created);
  put(value, 8, modified);
  put(value, 32, attributes);
  return resident(0x10, value);
}

std::string file_name(std::string_view name, uint64_t parent, ntfs::NameSpace name_space,
                      uint64_t size) {
  const std::string units = utf16_bytes(name);
  std::string value = std::string(66, '\0') + units;
  // The top 16 bits hold a sequence number, which a reader must mask off to get the parent's
  // record number.
  put(value, 0, parent | uint64_t{7} << 48);
  put(value, 48, size);
  // Counts UTF-16 units, not bytes.
  put<uint8_t>(value, 64, units.size() / 2);
  put(value, 65, name_space);
  return resident(0x30, value);
}

std::string attribute_list_entry(uint64_t starting_vcn, uint64_t record) {
  std::string entry(32, '\0');
  put<uint32_t>(entry, 0, 0x80);
  put<uint16_t>(entry, 4, entry.size());
  put(entry, 8, starting_vcn);
  put(entry, 16, record);
  return entry;
}

// Takes up to 960 bytes of attributes: 1024 less the header of 56 and the end mark of 8.
std::string file_record(const std::string& attributes, uint16_t flags, uint64_t base) {
  constexpr size_t FIXUPS = 48, FIRST_ATTRIBUTE = 56;
  std::string record = "FILE" + std::string(FIRST_ATTRIBUTE - 4, '\0') + attributes;
  append_le<uint64_t>(record, 0xFFFF'FFFF);
  put<uint16_t>(record, 4, FIXUPS);
  // One check value and the saved bytes of two sectors.
  put<uint16_t>(record, 6, 3);
  put<uint16_t>(record, 20, FIRST_ATTRIBUTE);
  put(record, 22, flags);
  // The bytes in use, so it has to be taken before the record is resized.
  put<uint32_t>(record, 24, record.size());
  put(record, 32, base);
  record.resize(RECORD_SIZE);
  // Saves the last two bytes of each sector before the next line overwrites them with the check
  // value.
  record.replace(FIXUPS, 6, "sq" + record.substr(510, 2) + record.substr(1022, 2));
  return record.replace(510, 2, "sq").replace(1022, 2, "sq");
}

std::string volume_image(const std::vector<std::pair<size_t, std::string>>& records) {
  // The run is 0x40 clusters, or 64 records, from cluster 4.
  std::string table = file_record(non_resident(0x80, "\x11\x40\x04", 64 * RECORD_SIZE));
  table.resize(64 * RECORD_SIZE);
  for (const auto& [number, record] : records) {
    // The number must be below 64 and the record exactly `RECORD_SIZE` long, or the records after
    // it would shift.
    table.replace(number * RECORD_SIZE, RECORD_SIZE, record);
  }
  return boot_sector() + table;
}

std::string journal_record(const usn::UsnRecord& record, uint16_t version) {
  // From version 3 on, file references take 16 bytes instead of 8, which moves every later field
  // by 16.
  const bool wide = version >= 3;
  const size_t name_offset = wide ? 76 : 60;
  const std::string name = utf16_bytes(record.name);
  std::string bytes = padded(name_offset, name);
  put<uint32_t>(bytes, 0, bytes.size());
  put(bytes, 4, version);
  put(bytes, 8, record.file_reference);
  put(bytes, wide ? 24 : 16, record.parent_reference);
  put(bytes, wide ? 48 : 32, record.time_stamp);
  put(bytes, wide ? 56 : 40, record.reasons);
  put(bytes, wide ? 68 : 52, record.attributes);
  // In bytes, unlike the length in `file_name`.
  put<uint16_t>(bytes, wide ? 72 : 56, name.size());
  put<uint16_t>(bytes, wide ? 74 : 58, name_offset);
  return bytes;
}

}  // namespace ruze::fs::test
