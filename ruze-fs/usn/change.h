// What the change journal says about one file, by the keys of the master file table scan. Values.
#pragma once

#include <cstdint>
#include <string>

#include "ruze-core/index/entry.h"

namespace ruze::core {
class Index;
}

namespace ruze::fs {

struct UsnChange {
  enum class Kind { Upsert, Remove };

  Kind kind;
  uint64_t key;
  // Only for `Upsert`.
  uint64_t parent_key = 0;
  std::string name;
  core::EntryMeta meta;

  bool operator==(const UsnChange&) const = default;
};

// The entry that was upserted, or NO_ENTRY.
core::EntryId apply(core::Index& index, core::VolumeId volume, const UsnChange& change);

}  // namespace ruze::fs
