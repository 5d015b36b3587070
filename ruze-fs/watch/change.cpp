#include "ruze-fs/watch/change.h"

#include <unordered_set>

#include "ruze-core/index/index.h"
#include "ruze-fs/entry_meta.h"
#include "ruze-platform/directory.h"
#include "ruze-platform/path.h"

namespace ruze::fs {
namespace {

// Only a folder's listing tells a file in other letter case from another spelling of the same file.
// It is read only for a name that the index holds in other letter case alone, which is rare.
bool is_listed(std::string_view path) {
  const Result<platform::Folder> folder = platform::Folder::at(platform::parent_path(path));
  const std::string_view name = platform::file_name(path);
  bool listed = false;
  if (folder) {
    (void)folder->list([&](platform::DirEntry&& entry) {
      listed = entry.name == name;
      return !listed;
    });
  }
  return listed;
}

// Taken under the index lock, since only the index knows what the folder held. It is rare: only a
// change reported under a short name that no longer leads anywhere asks for it.
void relist(core::Index& index, std::string_view folder) {
  const Result<std::vector<platform::DirEntry>> listed = platform::list_dir(folder);
  const auto id = index.lookup_path(folder);
  if (!listed || !id) return;
  std::unordered_set<std::string_view> names;
  for (const platform::DirEntry& entry : *listed) names.insert(entry.name);
  std::vector<std::string> gone;
  for (const core::EntryId child : index.children(*id)) {
    if (index.is_live(child) && !names.contains(index.name(child))) {
      gone.push_back(index.entry_path(child));
    }
  }
  for (const std::string& path : gone) index.remove_path(path);
  for (const platform::DirEntry& entry : *listed) {
    index.upsert_path(platform::join_path(folder, entry.name), entry_meta(entry.info), is_listed);
  }
}

}  // namespace

bool apply(core::Index& index, const FsChange& change) {
  if (change.kind == FsChange::Kind::Remove) index.remove_path(change.path, is_listed);
  if (change.kind == FsChange::Kind::Relist) relist(index, change.path);
  return change.kind == FsChange::Kind::Upsert &&
         index.upsert_path(change.path, change.meta, is_listed);
}

}  // namespace ruze::fs
