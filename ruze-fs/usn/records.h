// The records of the change journal, as Windows returns them. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ruze-base/bytes.h"

namespace ruze::fs::usn {

// Windows' USN_REASON_* bits. They pile up in a file's records until it is closed.
namespace reason {
inline constexpr uint32_t FileCreate = 0x100;
inline constexpr uint32_t FileDelete = 0x200;
inline constexpr uint32_t RenameOldName = 0x1000;
inline constexpr uint32_t RenameNewName = 0x2000;
inline constexpr uint32_t HardLinkChange = 0x1'0000;
}  // namespace reason

struct UsnRecord {
  uint64_t file_reference = 0;
  uint64_t parent_reference = 0;
  int64_t time_stamp = 0;
  uint32_t reasons = 0;
  uint32_t attributes = 0;
  std::string name;

  bool has_any(uint32_t reason_bits) const { return (reasons & reason_bits) != 0; }
  bool operator==(const UsnRecord&) const = default;
};

// Skips malformed records and those of unknown versions, and ends at an impossible length.
std::vector<UsnRecord> parse_records(Bytes records);

}  // namespace ruze::fs::usn
