#include "ruze-platform/directory.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>

#include "ruze-platform/linux/descriptor.h"

#include "ruze-platform/linux/drive_map.h"
#include "ruze-platform/linux/file_status.h"
#include "ruze-platform/linux/folder_reader.h"
#include "ruze-platform/path.h"

namespace ruze::platform {

Result<Folder> Folder::at(std::string_view path) { return Folder(TRY(native_path(path))); }

Result<> Folder::list(const std::function<bool(DirEntry&&)>& visit) const {
  FolderReader reader = TRY(FolderReader::open(native_));
  while (const dirent* found = reader.next()) {
    const Result<FileInfo> info = file_info_at(reader.descriptor(), found->d_name, Links::Keep);
    if (!info) continue;  // deleted since it was listed
    DirEntry entry{shown_name(found->d_name), *info};
    if (is_plain_folder(*info)) entry.contents = Folder(join_native(native_, found->d_name));
    if (!visit(std::move(entry))) break;
  }
  return {};
}

Result<bool> Folder::ignores_case() const {
  const Descriptor folder(open(native_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return fail(last_os_error());
  int flags = 0;
  if (ioctl(folder.get(), FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_CASEFOLD_FL) != 0) {
    return true;
  }
  struct statfs system{};
  return fstatfs(folder.get(), &system) == 0 &&
         (system.f_type == MSDOS_SUPER_MAGIC || system.f_type == EXFAT_SUPER_MAGIC);
}

Result<DirEntry> examine(std::string_view path) {
  DirEntry entry{std::string(file_name(path)), TRY(file_info(path, Links::Keep))};
  if (is_plain_folder(entry.info)) entry.contents = TRY(Folder::at(path));
  return entry;
}

}  // namespace ruze::platform
