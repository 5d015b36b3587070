#include "ruze-platform/linux/file_status.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "ruze-base/file_time.h"
#include "ruze-platform/os_error.h"
#include "ruze-platform/path.h"

namespace ruze::platform {
namespace {

int64_t file_time(const statx_timestamp& time) {
  constexpr int64_t FIRST_SECOND = -UNIX_EPOCH_TICKS / TICKS_PER_SECOND;
  constexpr int64_t LAST_SECOND = (INT64_MAX - UNIX_EPOCH_TICKS) / TICKS_PER_SECOND - 1;
  const int64_t seconds = std::clamp<int64_t>(time.tv_sec, FIRST_SECOND, LAST_SECOND);
  return UNIX_EPOCH_TICKS + seconds * TICKS_PER_SECOND + time.tv_nsec / 100;
}

bool leads_to_folder(int folder, const char* native) {
  struct stat target{};
  return fstatat(folder, native, &target, AT_NO_AUTOMOUNT) == 0 && S_ISDIR(target.st_mode);
}

}  // namespace

Result<FileInfo> file_info_at(int folder, const char* native, Links links) {
  struct statx status{};
  const int flags = AT_NO_AUTOMOUNT | (links == Links::Keep ? AT_SYMLINK_NOFOLLOW : 0);
  constexpr unsigned WANTED = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_BTIME;
  if (statx(folder, native, flags, WANTED, &status) != 0) return fail(last_os_error());

  const bool is_link = S_ISLNK(status.stx_mode);
  const bool is_dir = S_ISDIR(status.stx_mode) || (is_link && leads_to_folder(folder, native));
  const bool is_mount = is_dir && (status.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  const std::string_view path = native;

  FileInfo info;
  info.size = S_ISREG(status.stx_mode) ? status.stx_size : 0;
  info.modified = file_time(status.stx_mtime);
  info.created = status.stx_mask & STATX_BTIME ? file_time(status.stx_btime) : info.modified;
  info.attributes = is_dir ? attribute::Directory : attribute::Archive;
  if (path.substr(path.rfind('/') + 1).starts_with('.')) info.attributes |= attribute::Hidden;
  if (!is_dir && !(status.stx_mode & S_IWUSR)) info.attributes |= attribute::ReadOnly;
  if (links == Links::Keep && (is_link || is_mount)) info.attributes |= attribute::ReparsePoint;
  return info;
}

Result<FileInfo> file_info(std::string_view path, Links links) {
  return file_info_at(AT_FDCWD, TRY(native_path(path)).c_str(), links);
}

}  // namespace ruze::platform
