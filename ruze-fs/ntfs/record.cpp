#include "ruze-fs/ntfs/record.h"

#include <algorithm>

namespace ruze::fs::ntfs {
namespace {

constexpr size_t RECORD_HEADER_SIZE = 48;
constexpr size_t ATTRIBUTE_HEADER_SIZE = 16;
constexpr size_t STRIDE = 512;

}  // namespace

bool is_file_record(Bytes record) {
  return record.size() >= RECORD_HEADER_SIZE && text_of(record).starts_with("FILE");
}

bool apply_fixups(MutableBytes record) {
  const size_t offset = field<uint16_t>(record, 4), entries = field<uint16_t>(record, 6);
  const auto array = slice(record, offset, 2 * entries);
  if (offset % 2 != 0 || entries < 2 || record.size() != (entries - 1) * STRIDE || !array) {
    return false;
  }
  const auto sequence_number = field<uint16_t>(*array, 0);
  for (size_t entry = 1; entry < entries; ++entry) {
    const size_t tail = entry * STRIDE - 2;
    if (field<uint16_t>(record, tail) != sequence_number) return false;
    const auto saved = field<uint16_t>(*array, 2 * entry);
    std::memcpy(&record[tail], &saved, sizeof saved);
  }
  return true;
}

AttributeWalk::AttributeWalk(Bytes record) {
  const size_t limit = std::min<size_t>(field<uint32_t>(record, 24), record.size());
  const size_t first = field<uint16_t>(record, 20);
  if (first < limit) rest_ = record.subspan(first, limit - first);
}

std::optional<Attribute> AttributeWalk::next() {
  const size_t size = field<uint32_t>(rest_, 4);
  if (size < ATTRIBUTE_HEADER_SIZE || size > rest_.size()) return std::nullopt;
  const Attribute attribute(rest_.first(size));
  if (attribute.type() == AttributeType::End) return std::nullopt;
  rest_ = rest_.subspan(size);
  return attribute;
}

}  // namespace ruze::fs::ntfs
