/*
 * Appends all names to one string and keeps a 32-bit offset and length per record, which stay
 * right when the string moves as it grows.
 */
#include "ruze-core/index/volume_builder.h"

#include "ruze-base/utf.h"
#include "ruze-core/index/index_log.h"
#include "ruze-core/util.h"

namespace ruze::core {

VolumeBuilder::VolumeBuilder(std::string_view root, VolumeKind kind)
    : root_(util::normalize_root(root)), kind_(kind) {}

void VolumeBuilder::reserve(size_t records, size_t name_bytes) {
  // Asking for 800 where fewer fit reserves 900.
  if (records > records_.capacity()) records_.reserve(records + records / 8);
  if (name_bytes > names_.capacity()) names_.reserve(name_bytes + name_bytes / 8);
}

void VolumeBuilder::push(uint64_t key, uint64_t parent_key, std::string_view name,
                         const EntryMeta& meta) {
  name = truncate_utf8(name, MAX_NAME_SIZE);
  // Past this size an offset would no longer fit its 32 bits.
  if (names_.size() + name.size() > UINT32_MAX) {
    INDEX_LOG.error("volume builder name buffer full; record {} dropped", key);
    return;
  }
  const auto offset = static_cast<uint32_t>(names_.size());
  names_ += name;
  records_.push_back({key, parent_key, meta, offset, static_cast<uint32_t>(name.size())});
}

}  // namespace ruze::core
