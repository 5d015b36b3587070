// What a folder holds, by file type. Any thread that holds the index lock.
#pragma once

#include <string>
#include <vector>

#include "ruze-base/json/writer.h"
#include "ruze-base/result.h"
#include "ruze-core/index/index.h"

namespace ruze::app {

struct ExtStat {
  std::string ext;  // lower-cased; empty for the files without one
  uint64_t size = 0;
  uint64_t count = 0;
};

void write_json(json::Writer& out, const ExtStat& stat);

// The largest types first. A long tail is summed up as "other".
Result<std::vector<ExtStat>> ext_stats(const core::Index& index, core::EntryId id);

}  // namespace ruze::app
