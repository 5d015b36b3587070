// The drives of the machine. Any thread; a slow network drive holds the caller.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ruze-platform/drives.h"

namespace ruze::fs {

// A RAM disk is `Fixed`.
enum class DriveKind : uint8_t { Fixed, Removable, Remote, Optical };

struct DriveInfo {
  char letter = 'A';   // upper case
  std::string label;   // empty when it cannot be read
  std::string fs;      // "NTFS", "exFAT", ...; empty when it cannot be read
  uint64_t total = 0;  // bytes; 0 when the system does not tell
  uint64_t free = 0;   // bytes available to this user
  DriveKind kind = DriveKind::Fixed;

  bool operator==(const DriveInfo&) const = default;
};

namespace drives {

// A first. Removable and optical drives are listed only while they hold media.
std::vector<DriveInfo> list_drives(
    const std::vector<platform::ProbedDrive>& probed = platform::probe_drives());

}  // namespace drives
}  // namespace ruze::fs
