#include "ruze-platform/directory.h"

#include "ruze-platform/os_error.h"
#include "ruze-platform/path.h"

namespace ruze::platform {

Result<std::vector<DirEntry>> list_dir(std::string_view path) {
  const Folder folder = TRY(Folder::at(path));
  std::vector<DirEntry> entries;
  TRY(folder.list([&](DirEntry&& entry) {
    entries.push_back(std::move(entry));
    return true;
  }));
  return entries;
}

Result<> remove_tree(std::string_view path) {
  const Result<FileInfo> info = file_info(path, Links::Keep);
  if (!info) return is_not_found(info.error()) ? Result<>() : fail(info.error());
  if (!info->is_dir()) return remove_file(path);
  if ((info->attributes & attribute::ReparsePoint) != 0) {
    // A link to a folder is a folder to Windows and a file to Linux.
    return remove_file(path) ? Result<>() : remove_dir(path);
  }
  for (const DirEntry& entry : TRY(list_dir(path))) TRY(remove_tree(join_path(path, entry.name)));
  return remove_dir(path);
}

}  // namespace ruze::platform
