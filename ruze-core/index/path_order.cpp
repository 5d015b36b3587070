#include "ruze-core/index/path_order.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "ruze-core/index/index.h"
#include "ruze-core/index/path_writer.h"
#include "ruze-core/support/parallel.h"

namespace ruze::core {
namespace {

// The tree of the folders alone, each one's subfolders in name order. Folders lead the name order,
// so their name ranks number them without gaps, and this tree is small enough for the cache.
struct FolderTree {
  struct Links {
    uint32_t first_child = NO_RANK;
    uint32_t next_sibling = NO_RANK;
  };

  FolderTree(const Index& index, const NameOrder& names) : links(index.folders().count()) {
    const auto parents = parallel::generate(links.size(), [&](size_t folder) {
      const Entry& entry = index.entry(names.order[folder]);
      return entry.is_root() ? NO_RANK : names.ranks[entry.parent];
    });
    for (uint32_t folder = links.size(); folder-- > 0;) {
      if (parents[folder] >= links.size()) continue;
      links[folder].next_sibling = std::exchange(links[parents[folder]].first_child, folder);
    }
  }

  // Appends `root` and the folders below it to `walk`, parents first.
  void walk_from(uint32_t root, BigVector<uint32_t>& walk) const {
    // Per level, the folder that comes next there.
    for (std::vector<uint32_t> next{root}; !next.empty();) {
      const uint32_t folder = next.back();
      if (folder == NO_RANK) {
        next.pop_back();
        continue;
      }
      walk.push_back(folder);
      next.back() = links[folder].next_sibling;
      if (next.size() <= MAX_PATH_DEPTH) next.push_back(links[folder].first_child);
    }
  }

  BigVector<Links> links;
};

std::vector<VolumeInfo> volumes_by_root(const Index& index) {
  std::vector<VolumeInfo> volumes = index.volumes();
  std::ranges::sort(volumes, {}, [&](const VolumeInfo& info) {
    return std::pair<std::string_view, EntryId>(index.volume(info.id)->folded_root,
                                                info.root_entry);
  });
  return volumes;
}

}  // namespace

PathRanks compute_path_ranks(const Index& index) {
  const std::shared_ptr<const NameOrder> names = index.name_order();
  const FolderTree tree(index, *names);
  BigVector<uint32_t> walk;
  walk.reserve(tree.links.size());
  for (const VolumeInfo& volume : volumes_by_root(index)) {
    tree.walk_from(names->ranks[volume.root_entry], walk);
  }

  PathRanks ranks = parallel::filled(index.slot_count(), NO_RANK);
  pool::for_each_chunk(walk.size(), [&](pool::Chunk chunk) {
    for (size_t at = chunk.begin; at < chunk.end; ++at) ranks[names->order[walk[at]]] = at;
  });
  return ranks;
}

}  // namespace ruze::core
