// The state of a volume's change journal (the USN journal). Any thread.
#pragma once

#include <cstdint>

#include "ruze-base/result.h"
#include "ruze-platform/volume_device.h"

namespace ruze::fs {

// Where reading goes on.
struct JournalPos {
  uint64_t journal_id = 0;
  int64_t next_usn = 0;

  bool operator==(const JournalPos&) const = default;
};

namespace usn {

struct JournalData {
  JournalPos end;
  int64_t lowest_valid_usn = 0;
};

// `letter` only names the volume in the error, which keeps the system's code.
Result<JournalData> query_journal(platform::VolumeDevice& volume, char letter);

// The end of the journal, which is created when the volume has none.
Result<JournalPos> ensure_journal(char letter, const platform::VolumeOpener& open);

}  // namespace usn
}  // namespace ruze::fs
