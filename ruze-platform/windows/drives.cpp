#include "ruze-platform/drives.h"

#include <windows.h>

#include "ruze-platform/windows/wide.h"

namespace ruze::platform {
namespace {

// Keeps Windows from asking the user to insert a disk while this thread probes empty drives.
class QuietErrors {
 public:
  QuietErrors() { SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previous_); }
  QuietErrors(const QuietErrors&) = delete;
  QuietErrors& operator=(const QuietErrors&) = delete;
  ~QuietErrors() { SetThreadErrorMode(previous_, nullptr); }

 private:
  DWORD previous_ = 0;
};

std::optional<DriveType> drive_type(const wchar_t* root) {
  switch (GetDriveTypeW(root)) {
    case DRIVE_REMOVABLE:
      return DriveType::Removable;
    case DRIVE_FIXED:
      return DriveType::Fixed;
    case DRIVE_REMOTE:
      return DriveType::Remote;
    case DRIVE_CDROM:
      return DriveType::Optical;
    case DRIVE_RAMDISK:
      return DriveType::RamDisk;
    default:
      return std::nullopt;
  }
}

std::optional<VolumeNames> volume_names(const wchar_t* root) {
  // One unit more than Windows is told of, so that the texts always end.
  constexpr DWORD CAPACITY = MAX_PATH + 1;
  wchar_t label[CAPACITY + 1]{}, file_system[CAPACITY + 1]{};
  if (!GetVolumeInformationW(root, label, CAPACITY, nullptr, nullptr, nullptr, file_system,
                             CAPACITY)) {
    return std::nullopt;
  }
  return VolumeNames{from_wide(label), from_wide(file_system)};
}

}  // namespace

std::vector<ProbedDrive> probe_drives() {
  const DWORD present = GetLogicalDrives();
  const QuietErrors quiet;
  std::vector<ProbedDrive> drives;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if ((present >> (letter - 'A') & 1) == 0) continue;
    const wchar_t root[] = {static_cast<wchar_t>(letter), L':', L'\\', L'\0'};
    const std::optional<DriveType> type = drive_type(root);
    if (!type) continue;
    ProbedDrive& drive = drives.emplace_back(ProbedDrive{letter, *type, volume_names(root)});
    ULARGE_INTEGER available{}, total{}, free{};
    if (GetDiskFreeSpaceExW(root, &available, &total, &free)) {
      drive.total_bytes = total.QuadPart;
      drive.available_bytes = available.QuadPart;
    }
  }
  return drives;
}

}  // namespace ruze::platform
