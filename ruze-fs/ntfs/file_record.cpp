#include "ruze-fs/ntfs/file_record.h"

#include "ruze-base/utf.h"
#include "ruze-fs/ntfs/record.h"

namespace ruze::fs::ntfs {
namespace {

constexpr uint16_t IN_USE = 0x1;
constexpr uint16_t DIRECTORY = 0x2;

void read_standard_information(Bytes value, FileRecord& file) {
  if (const auto attributes = read_le<uint32_t>(value, 32)) {
    file.standard = {field<int64_t>(value, 0), field<int64_t>(value, 8), *attributes};
  }
}

void read_file_name(Bytes value, FileRecord& file) {
  const auto name = slice(value, 66, 2 * field<uint8_t>(value, 64));
  if (!name || name->empty()) return;
  file.names.push_back({.name = utf16le_to_utf8(text_of(*name)),
                        .parent = record_number(field<uint64_t>(value, 0)),
                        .size = field<uint64_t>(value, 48),
                        .name_space = NameSpace{field<uint8_t>(value, 65)}});
}

void read_data_size(const Attribute& data, FileRecord& file) {
  if (const auto value = data.value()) {
    file.data_size = value->size();
  } else if (!data.is_resident() && data.starting_vcn() == 0 && data.data_size()) {
    file.data_size = data.data_size();
  }
}

void read_attribute(const Attribute& attribute, FileRecord& file) {
  switch (attribute.type()) {
    case AttributeType::StandardInformation:
      if (const auto value = attribute.value()) read_standard_information(*value, file);
      break;
    case AttributeType::AttributeList:
      file.has_attribute_list = true;
      break;
    case AttributeType::FileName:
      if (const auto value = attribute.value()) read_file_name(*value, file);
      break;
    case AttributeType::Data:
      if (!attribute.is_named()) read_data_size(attribute, file);
      break;
    default:
      break;
  }
}

}  // namespace

std::optional<FileRecord> parse_file_record(MutableBytes record) {
  if (!is_file_record(record) || !apply_fixups(record)) return std::nullopt;
  const auto flags = field<uint16_t>(record, 22);
  if ((flags & IN_USE) == 0) return std::nullopt;

  FileRecord file{.is_dir = (flags & DIRECTORY) != 0};
  // Only the sequence number tells an extension of record 0 from a base record.
  if (const auto base = field<uint64_t>(record, 32); base != 0) file.base = record_number(base);
  AttributeWalk attributes(record);
  while (const auto attribute = attributes.next()) read_attribute(*attribute, file);
  return file;
}

}  // namespace ruze::fs::ntfs
