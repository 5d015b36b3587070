/*
 * Finds out where a volume's change journal stands, and creates the journal if none is active.
 * `query_journal` only asks; `ensure_journal` asks, creates if need be, and asks again, since the
 * id and position of a new journal are known only then.
 */
#include "ruze-fs/usn/journal.h"

#include <array>

#include "ruze-base/log.h"
#include "ruze-fs/ntfs/basics.h"
#include "ruze-fs/ntfs/volume.h"
#include "ruze-platform/os_error.h"

namespace ruze::fs::usn {
namespace {

constexpr log::Target LOG{"ruze_fs::usn::os"};

constexpr uint64_t NEW_JOURNAL_SIZE = 32 << 20;
constexpr uint64_t NEW_JOURNAL_ALLOCATION_DELTA = 8 << 20;

Result<JournalData> read_journal_data(platform::VolumeDevice& volume) {
  alignas(uint64_t) std::array<uint8_t, 128> reply{};
  // The last field used starts at byte 24 and is 8 bytes long, so a reply under 32 bytes cannot
  // hold it.
  if (TRY(volume.query_journal(reply)) < 32) return fail("short USN_JOURNAL_DATA");
  return JournalData{.end = {ntfs::field<uint64_t>(reply, 0), ntfs::field<int64_t>(reply, 16)},
                     .lowest_valid_usn = ntfs::field<int64_t>(reply, 24)};
}

// Opens the volume a second time, for writing, which is needed only when a journal has to be
// created.
Result<> create_journal(char letter, const platform::VolumeOpener& open) {
  LOG.info("{}: USN journal not active, creating it", letter);
  const auto volume = TRY(ntfs::open_volume(letter, platform::VolumeAccess::Write, open));
  return with_context(volume->create_journal(NEW_JOURNAL_SIZE, NEW_JOURNAL_ALLOCATION_DELTA),
                      "{}: cannot create USN journal", letter);
}

}  // namespace

Result<JournalData> query_journal(platform::VolumeDevice& volume, char letter) {
  return with_context(read_journal_data(volume), "{}: cannot query USN journal", letter);
}

Result<JournalPos> ensure_journal(char letter, const platform::VolumeOpener& open) {
  const auto volume = TRY(ntfs::open_volume(letter, platform::VolumeAccess::Read, open));
  Result<JournalData> journal = query_journal(*volume, letter);
  // Any other failure is left in `journal` and returned by the `TRY` below.
  if (!journal && journal.error().os_code() == platform::os_code::JournalNotActive) {
    TRY(create_journal(letter, open));
    journal = query_journal(*volume, letter);
  }
  return TRY(journal).end;
}

}  // namespace ruze::fs::usn
