// One folder with its children and what each of them holds. Any thread that holds the index lock.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ruze-base/json/writer.h"
#include "ruze-base/result.h"
#include "ruze-core/index/index.h"

namespace ruze::app {

struct DirChild {
  core::EntryId id;
  std::string name;
  bool is_dir;
  uint64_t size;
  uint64_t files;
  std::string ext;
};

struct DirListing {
  std::optional<core::EntryId> id;  // none for the list of volumes
  std::string path;
  uint64_t size = 0;
  uint64_t files = 0;
  std::vector<DirChild> children;  // the largest first
};

void write_json(json::Writer& out, const DirChild& child);
void write_json(json::Writer& out, const DirListing& listing);

// Goes by `id` while that is live, else by `path`. Without an id and with a blank path, it lists
// the volumes.
Result<DirListing> dir_children(const core::Index& index, std::string_view path,
                                std::optional<core::EntryId> id);

}  // namespace ruze::app
