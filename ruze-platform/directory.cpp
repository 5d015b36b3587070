#include "ruze-platform/directory.h"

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

}  // namespace ruze::platform
