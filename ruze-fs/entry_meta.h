// From the system's description of a file to the index's.
#pragma once

#include "ruze-core/index/entry.h"
#include "ruze-platform/file.h"

namespace ruze::fs {

inline core::EntryMeta entry_meta(const platform::FileInfo& info) {
  return {info.size, info.modified, info.created, info.attributes, info.is_dir()};
}

}  // namespace ruze::fs
