// An NTFS volume opened as a device: its raw bytes, its change journal and its files by id. The
// journal's replies are Windows' own structures on both systems. Errors are the system's own, with
// no text added. One thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ruze-base/bytes.h"
#include "ruze-base/result.h"
#include "ruze-platform/file.h"

namespace ruze::platform {

struct FileState {
  FileInfo info;
  uint32_t link_count = 1;
  bool delete_pending = false;
};

class VolumeDevice {
 public:
  virtual ~VolumeDevice() = default;

  // One read, of whole sectors: the number of bytes, 0 at the end of the volume.
  virtual Result<size_t> read_at(uint64_t offset, MutableBytes buffer) = 0;

  // Fills `reply` with USN_JOURNAL_DATA and gives its size.
  virtual Result<size_t> query_journal(MutableBytes reply) = 0;
  // Needs `VolumeAccess::Write`.
  virtual Result<> create_journal(uint64_t maximum_size, uint64_t allocation_delta) = 0;
  // Fills `reply` with the next USN and the records from `start_usn` on, and gives its size.
  // Returns at once when there are none.
  virtual Result<size_t> read_journal(uint64_t journal_id, int64_t start_usn,
                                      MutableBytes reply) = 0;

  // An error has a code only when the file could not be opened.
  virtual Result<FileState> file_state(uint64_t file_reference) = 0;
  // The path within the volume: "\Folder\name".
  virtual Result<std::string> file_path(uint64_t file_reference) = 0;
};

enum class VolumeAccess { Read, Write };

// `letter` is A to Z. Needs administrator rights.
Result<std::unique_ptr<VolumeDevice>> open_volume_device(char letter, VolumeAccess access);

// `open_volume_device`, or a test's replacement.
using VolumeOpener = std::function<Result<std::unique_ptr<VolumeDevice>>(char, VolumeAccess)>;

}  // namespace ruze::platform
