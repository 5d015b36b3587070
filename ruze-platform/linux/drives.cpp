#include "ruze-platform/drives.h"

#include <sys/statvfs.h>

#include "ruze-platform/file.h"
#include "ruze-platform/linux/drive_map.h"

namespace ruze::platform {

std::vector<ProbedDrive> probe_drives() {
  const auto has_side_file = [](char letter, std::string_view extension) {
    const Result<std::string> path = drive_side_file(letter, extension);
    return path && exists(*path);
  };
  std::vector<ProbedDrive> drives;
  for (const auto& [letter, folder] : read_drive_map()) {
    ProbedDrive drive{letter,
                      has_side_file(letter, "removable") ? DriveType::Removable : DriveType::Fixed};
    if (struct statvfs space{}; statvfs(folder.c_str(), &space) == 0) {
      // Only a drive with a device behind it may call itself NTFS.
      drive.names = VolumeNames{.file_system = has_side_file(letter, "ntfs") ? "NTFS" : "POSIX"};
      drive.total_bytes = uint64_t{space.f_blocks} * space.f_frsize;
      drive.available_bytes = uint64_t{space.f_bavail} * space.f_frsize;
    }
    drives.push_back(std::move(drive));
  }
  return drives;
}

}  // namespace ruze::platform
