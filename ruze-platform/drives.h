// What the system says about its drive letters. Any thread; a slow network drive holds the caller.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ruze::platform {

enum class DriveType { Removable, Fixed, Remote, Optical, RamDisk };

struct VolumeNames {
  std::string label;
  std::string file_system;
};

struct ProbedDrive {
  char letter;
  DriveType type;
  std::optional<VolumeNames> names;  // none when they cannot be read, as without media
  uint64_t total_bytes = 0;          // both 0 when the system does not tell
  uint64_t available_bytes = 0;      // to this user
};

// Every drive of a known type, A first. Never shows a message box.
std::vector<ProbedDrive> probe_drives();

}  // namespace ruze::platform
