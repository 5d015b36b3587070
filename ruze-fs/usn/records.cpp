#include "ruze-fs/usn/records.h"

#include <optional>

#include "ruze-base/utf.h"
#include "ruze-fs/ntfs/basics.h"

namespace ruze::fs::usn {
namespace {

using ntfs::field;

constexpr size_t COMMON_HEADER_SIZE = 8;

std::optional<std::string> record_name(Bytes record, size_t length_field, size_t offset_field) {
  const auto length = read_le<uint16_t>(record, length_field);
  const auto offset = read_le<uint16_t>(record, offset_field);
  const auto name = length && offset ? slice(record, *offset, *length) : std::nullopt;
  if (!name) return std::nullopt;
  return utf16le_to_utf8(text_of(*name));
}

// The two versions differ only in the width of the references, of which NTFS fills 64 bits.
std::optional<UsnRecord> parse_record(Bytes record) {
  const auto version = field<uint16_t>(record, 4);
  if (version != 2 && version != 3) return std::nullopt;
  const size_t reference_size = version == 2 ? 8 : 16;
  const size_t tail = COMMON_HEADER_SIZE + 2 * reference_size;
  std::optional<std::string> name = record_name(record, tail + 32, tail + 34);
  if (!name) return std::nullopt;
  return UsnRecord{.file_reference = field<uint64_t>(record, COMMON_HEADER_SIZE),
                   .parent_reference = field<uint64_t>(record, tail - reference_size),
                   .time_stamp = field<int64_t>(record, tail + 8),
                   .reasons = field<uint32_t>(record, tail + 16),
                   .attributes = field<uint32_t>(record, tail + 28),
                   .name = std::move(*name)};
}

}  // namespace

std::vector<UsnRecord> parse_records(Bytes records) {
  std::vector<UsnRecord> parsed;
  for (;;) {
    const size_t size = field<uint32_t>(records, 0);
    if (size < COMMON_HEADER_SIZE || size > records.size()) return parsed;
    if (auto record = parse_record(records.first(size))) parsed.push_back(std::move(*record));
    records = records.subspan(size);
  }
}

}  // namespace ruze::fs::usn
