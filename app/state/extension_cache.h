// The extensions that occur in the index, the most frequent first. Counting them reads every entry,
// so the count is kept for a while even when the index changes. Any thread that holds the index
// lock.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ruze-base/guarded.h"
#include "ruze-core/index/index.h"
#include "ruze-platform/clock.h"

namespace ruze::app {

class ExtensionCache {
 public:
  // Lower-cased.
  std::vector<std::string> extensions(const core::Index& index, const platform::Clock& clock);

 private:
  struct Table {
    std::vector<std::string> extensions;
    uint64_t generation;
    platform::Instant built_at;
  };

  Guarded<std::shared_ptr<const Table>> table_;
};

}  // namespace ruze::app
