#include "ruze-platform/directory.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>
#include <sys/xattr.h>

#include <array>

#include "ruze-platform/linux/descriptor.h"

#include "ruze-platform/linux/drive_map.h"
#include "ruze-platform/linux/file_status.h"
#include "ruze-platform/linux/folder_reader.h"
#include "ruze-platform/path.h"
#include "ruze-platform/volume_hold.h"
#include "ruze-platform/volume_use.h"

namespace ruze::platform {
namespace {

// ntfs-3g gives the short name of a file of an NTFS image as this attribute. Other file systems
// have no short names.
constexpr const char* SHORT_NAME_ATTRIBUTE = "system.ntfs_dos_name";
constexpr size_t MAX_SHORT_NAME = 12;

// The name in `folder` of which `name` is the short one, or `name` itself where it is a long one.
// The listing holds the long names only, though ntfs-3g opens a file by either.
Result<std::string> long_name_in(std::string_view folder, std::string_view name) {
  const std::string native_folder = TRY(native_path(folder));
  FolderReader reader = TRY(FolderReader::open(native_folder));
  while (const dirent* found = reader.next()) {
    const std::string shown = shown_name(found->d_name);
    if (shown == name) return shown;
    std::array<char, MAX_SHORT_NAME> short_name{};
    const ssize_t size = lgetxattr(join_native(native_folder, found->d_name).c_str(),
                                   SHORT_NAME_ATTRIBUTE, short_name.data(), short_name.size());
    if (size > 0 && ascii::equals_ignoring_case({short_name.data(), size_t(size)}, name)) {
      return shown;
    }
  }
  return fail(os_error(os_code::FileNotFound));
}

}  // namespace

Result<Folder> Folder::at(std::string_view path) {
  return Folder(TRY(native_path(path)), drive_letter_of(path));
}

Result<> Folder::list(const std::function<bool(DirEntry&&)>& visit) const {
  const VolumeUse use = TRY(VolumeUse::enter(volume_));
  FolderReader reader = TRY(FolderReader::open(native_));
  while (const dirent* found = reader.next()) {
    const Result<FileInfo> info = file_info_at(reader.descriptor(), found->d_name, Links::Keep);
    if (!info) continue;  // deleted since it was listed
    DirEntry entry{shown_name(found->d_name), *info};
    if (is_plain_folder(*info))
      entry.contents = Folder(join_native(native_, found->d_name), volume_);
    if (!visit(std::move(entry))) break;
  }
  return {};
}

Result<bool> Folder::ignores_case() const {
  const VolumeUse use = TRY(VolumeUse::enter(volume_));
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
  const VolumeUse use = TRY(VolumeUse::enter(path));
  DirEntry entry{std::string(file_name(path)), TRY(file_info(path, Links::Keep))};
  if (is_plain_folder(entry.info)) entry.contents = TRY(Folder::at(path));
  return entry;
}

Result<std::string> long_path(std::string_view path) {
  const VolumeUse use = TRY(VolumeUse::enter(path));
  std::string resolved;
  for (size_t start = 0;;) {
    const size_t end = path.find('\\', start);
    const std::string_view name = path.substr(start, end - start);
    const std::string whole = resolved + std::string(name);
    const std::string_view folder = parent_path(whole);
    resolved = may_be_short_name(name) && !folder.empty()
                   ? join_path(folder, TRY(long_name_in(folder, name)))
                   : whole;
    if (end == std::string_view::npos) break;
    resolved += '\\';
    start = end + 1;
  }
  TRY(file_info(resolved, Links::Keep));
  return resolved;
}

}  // namespace ruze::platform
