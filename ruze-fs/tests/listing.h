// Indexes as sorted lines of text, which compare with a readable difference.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "ruze-core/index/index.h"
#include "ruze-fs/walk.h"
#include "tests/support/expect.h"

namespace ruze::fs::test {

using ruze::test::error_of;
using ruze::test::eventually;
using ruze::test::ok;

using Lines = std::vector<std::string>;

enum class Show {
  Paths,
  Everything,  // path|size|modified|created|attributes
  // Systems are slow to report, or never report, that a folder's own times have changed.
  AllButFolderTimes,
};

// The entries below the root of the only volume, by their relative paths.
inline Lines listing(const core::Index& index, Show show = Show::Paths) {
  const size_t root_size = index.volumes().at(0).root.size();
  Lines lines;
  for (core::EntryId id = 0; id < index.slot_count(); ++id) {
    if (!index.is_live(id) || index.entry(id).is_root()) continue;
    const auto [size, modified, created, attributes, is_dir] = index.entry(id).meta();
    std::string& line = lines.emplace_back(index.entry_path(id).substr(root_size));
    if (show == Show::Everything || (show == Show::AllButFolderTimes && !is_dir)) {
      line += fmt::format("|{}|{}|{}|{:#x}", size, modified, created, attributes);
    }
  }
  std::ranges::sort(lines);
  return lines;
}

inline core::Index committed(core::VolumeBuilder builder) {
  core::Index index;
  index.commit_volume(std::move(builder));
  return index;
}

inline core::Index walked(std::string_view root, const Lines& exclusions = {},
                          const walk::BeforeListing& before_listing = {}) {
  core::VolumeBuilder builder(root, core::VolumeKind::Walk);
  ok(walk::walk_volume(
      root, builder, exclusions, StopFlag(), [](uint64_t /*found*/) {}, before_listing));
  return committed(std::move(builder));
}

}  // namespace ruze::fs::test
