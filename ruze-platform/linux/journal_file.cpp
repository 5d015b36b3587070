#include "ruze-platform/linux/journal_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>

#include "ruze-platform/file.h"
#include "ruze-platform/os_error.h"

namespace ruze::platform::journal_file {
namespace {

constexpr size_t RECORD_ALIGNMENT = 8;

struct Journal {
  File file;
  uint64_t id;
  int64_t first_usn;
};

Result<int64_t> first_record(const File& file) {
  std::array<uint8_t, 4096> block;
  for (int64_t offset = 0;; offset += block.size()) {
    const Bytes bytes(block.data(), TRY(file.read_at(offset, block)));
    const size_t zeros = std::ranges::find_if(bytes, std::identity()) - bytes.begin();
    if (zeros < block.size()) return offset + zeros / RECORD_ALIGNMENT * RECORD_ALIGNMENT;
  }
}

Result<Journal> open(const std::string& native) {
  Result<File> file = File::open(native, File::Mode::Read);
  struct statx status{};
  if (!file || statx(AT_FDCWD, native.c_str(), 0, STATX_INO | STATX_BTIME, &status) != 0) {
    return fail(os_error(os_code::JournalNotActive));
  }
  // A new file often gets the inode of the one it replaces, but not its time of birth.
  const uint64_t born = status.stx_btime.tv_sec * 1'000'000'000 + status.stx_btime.tv_nsec;
  const int64_t first_usn = TRY(first_record(*file));
  return Journal{std::move(*file), born + status.stx_ino, first_usn};
}

// How much of `bytes` is whole records; the last may be cut off, or still being written. What is
// no record at all is passed on, for the reader to deal with.
size_t whole_records(Bytes bytes, size_t capacity) {
  size_t size = 0;
  while (const auto length = read_le<uint32_t>(bytes, size)) {
    if (*length < RECORD_ALIGNMENT || *length > capacity) return bytes.size();
    if (*length > bytes.size() - size) break;
    size += *length;
  }
  return size;
}

}  // namespace

Result<size_t> query(const std::string& native, MutableBytes reply) {
  const Journal journal = TRY(open(native));
  const uint64_t first_usn = journal.first_usn, next_usn = TRY(journal.file.size());
  const uint64_t data[] = {journal.id, first_usn, next_usn, /*lowest valid*/ first_usn};
  if (reply.size() < sizeof data) return fail(os_error(os_code::InvalidParameter));
  std::memcpy(reply.data(), data, sizeof data);
  return sizeof data;
}

Result<> create(const std::string& native) {
  TRY(File::open(native, File::Mode::Append));
  return {};
}

Result<size_t> read(const std::string& native, uint64_t journal_id, int64_t start_usn,
                    MutableBytes reply) {
  const Journal journal = TRY(open(native));
  if (journal.id != journal_id || reply.size() < sizeof start_usn) {
    return fail(os_error(os_code::InvalidParameter));
  }
  if (start_usn < journal.first_usn) return fail(os_error(os_code::JournalEntryDeleted));
  const MutableBytes room = reply.subspan(sizeof start_usn);
  const size_t count = TRY(journal.file.read_at(start_usn, room));
  const size_t size = whole_records(room.first(count), room.size());
  const int64_t next_usn = start_usn + size;
  std::memcpy(reply.data(), &next_usn, sizeof next_usn);
  return sizeof next_usn + size;
}

}  // namespace ruze::platform::journal_file
