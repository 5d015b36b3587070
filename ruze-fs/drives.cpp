#include "ruze-fs/drives.h"

namespace ruze::fs::drives {
namespace {

DriveKind kind_of(platform::DriveType type) {
  switch (type) {
    case platform::DriveType::Removable:
      return DriveKind::Removable;
    case platform::DriveType::Remote:
      return DriveKind::Remote;
    case platform::DriveType::Optical:
      return DriveKind::Optical;
    case platform::DriveType::Fixed:
    case platform::DriveType::RamDisk:
      break;
  }
  return DriveKind::Fixed;
}

}  // namespace

std::vector<DriveInfo> list_drives(const std::vector<platform::ProbedDrive>& probed) {
  std::vector<DriveInfo> listed;
  for (const platform::ProbedDrive& drive : probed) {
    const DriveKind kind = kind_of(drive.type);
    const bool takes_media = kind == DriveKind::Removable || kind == DriveKind::Optical;
    if (takes_media && !drive.names) continue;
    const auto [label, file_system] = drive.names.value_or(platform::VolumeNames{});
    listed.push_back(
        {drive.letter, label, file_system, drive.total_bytes, drive.available_bytes, kind});
  }
  return listed;
}

}  // namespace ruze::fs::drives
