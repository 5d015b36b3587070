#include "ruze-fs/watch/change.h"

#include "ruze-core/index/index.h"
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

}  // namespace

bool apply(core::Index& index, const FsChange& change) {
  if (change.kind == FsChange::Kind::Remove) index.remove_path(change.path, is_listed);
  return change.kind == FsChange::Kind::Upsert &&
         index.upsert_path(change.path, change.meta, is_listed);
}

}  // namespace ruze::fs
