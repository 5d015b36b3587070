#include "ruze-fs/watch/change.h"

#include "ruze-fs/entry_meta.h"

#include "ruze-platform/directory.h"
#include "ruze-platform/path.h"

namespace ruze::fs {

using Listing = core::Index::Listing;

namespace {

// Listed under the index lock, since only the index knows what the folder held. That is rare: only
// a change reported under a short name that no longer leads anywhere asks for it. Applied again
// after a folder was noted, it does nothing twice.
void relist(core::Index& index, std::string_view folder, const core::Index::ListsName& lists) {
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
  for (const std::string& path : gone) index.remove_path(path, lists);
  for (const platform::DirEntry& entry : *listed) {
    index.upsert_path(platform::join_path(folder, entry.name), entry_meta(entry.info), lists);
  }
}

}  // namespace

Listing FolderListings::lists(std::string_view path) {
  const auto [folder, is_new] = folders_.try_emplace(std::string(platform::parent_path(path)));
  if (!folder->second) {
    if (!at_once_) {
      has_noted_ = true;
      return Listing::Unread;
    }
    read_noted();
  }
  const Listed& listed = *folder->second;
  if (listed.ignores_case) return Listing::AnyCase;
  return listed.names.contains(std::string(platform::file_name(path))) ? Listing::Listed
                                                                       : Listing::Absent;
}

void FolderListings::read_noted() {
  for (auto& [path, listed] : folders_) {
    if (listed) continue;
    listed.emplace();
    const Result<platform::Folder> folder = platform::Folder::at(path);
    // A folder that cannot be read lists nothing, and no spelling is told from another there.
    listed->ignores_case = !folder || folder->ignores_case().value_or(true);
    if (listed->ignores_case) continue;
    (void)folder->list([&](platform::DirEntry&& entry) {
      listed->names.insert(std::move(entry.name));
      return true;
    });
  }
  has_noted_ = false;
}

AppliedChange apply(core::Index& index, const FsChange& change, FolderListings& listings) {
  const auto lists = [&](std::string_view path) { return listings.lists(path); };
  switch (change.kind) {
    case FsChange::Kind::Upsert:
      return {.upserted = index.upsert_path(change.path, change.meta, lists)};
    case FsChange::Kind::Remove:
      return {.removed = index.remove_path(change.path, lists)};
    case FsChange::Kind::Relist:
      relist(index, change.path, lists);
      break;
    case FsChange::Kind::Overflow:
      break;
  }
  return {};
}

AppliedChange apply(core::Index& index, const FsChange& change) {
  FolderListings listings(true);
  return apply(index, change, listings);
}

}  // namespace ruze::fs
