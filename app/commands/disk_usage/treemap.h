// A folder's subtree from the largest parts down, cut to what a picture can show. Any thread that
// holds the index lock.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ruze-base/json/writer.h"
#include "ruze-base/result.h"
#include "ruze-core/index/index.h"

namespace ruze::app {

struct TreemapLimits {
  uint64_t max_nodes = 4000;
  double min_fraction = 0.0005;  // of the whole; smaller parts get no node of their own
};

// A file, a folder, or the sum of those files or folders in one folder that got no node.
struct TreemapNode {
  std::optional<core::EntryId> id;  // none for a sum
  int64_t parent = -1;              // its position in the list
  std::string name;
  uint64_t size = 0;
  bool is_dir = false;
  std::string ext;
  uint32_t depth = 0;
};

void write_json(json::Writer& out, const TreemapNode& node);

// Every node is followed by its subtree, the largest child first.
Result<std::vector<TreemapNode>> treemap(const core::Index& index, core::EntryId id,
                                         TreemapLimits limits);

}  // namespace ruze::app
