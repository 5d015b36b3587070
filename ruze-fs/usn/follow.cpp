/*
 * Polls a volume's change journal and hands on what it tells in batches. `follow_journal` first
 * checks that the journal still reaches back to the saved position, then `Follower` loops: it
 * reads records, folds them into the pending set, and flushes that set through `BatchMaker` to the
 * sink when the interval has passed. The position moves with each read and is given to the sink
 * with the batch.
 */
#include "ruze-fs/usn/follow.h"

#include "ruze-fs/ntfs/volume.h"
#include "ruze-fs/usn/batch.h"
#include "ruze-platform/os_error.h"

namespace ruze::fs::usn {
namespace {

using namespace std::chrono_literals;

constexpr size_t READ_BUFFER_SIZE = 65'536;
constexpr auto FLUSH_INTERVAL = 250ms;
constexpr auto IDLE_WAIT = 200ms;
constexpr auto IDLE_STEP = 25ms;

Result<> check_position(char letter, JournalPos saved, const JournalData& journal) {
  if (saved.journal_id != journal.end.journal_id) {
    return fail("{}: USN journal was recreated (id {:#x} -> {:#x})", letter, saved.journal_id,
                journal.end.journal_id);
  }
  // With a saved position of 500 and a lowest valid one of 800, the records between are lost for
  // good. Equal positions lose nothing.
  if (saved.next_usn < journal.lowest_valid_usn) {
    return fail("{}: USN journal wrapped past the saved position; rescan needed", letter);
  }
  return {};
}

class Follower {
 public:
  Follower(char letter, platform::VolumeDevice& volume, JournalPos start, const Sink& sink,
           const platform::Clock& clock)
      : letter_(letter), volume_(volume), sink_(sink), clock_(clock), position_(start) {}

  // A failed read returns at once and drops what is pending; only a stop leads to the last flush,
  // which does not wait for the interval.
  Result<JournalPos> run(const StopFlag& stop) {
    while (!stop.requested()) {
      const JournalPos before = position_;
      TRY(read());
      flush_when_due();
      // Waits only when the read moved nothing, so a backlog is read without pauses.
      if (position_ == before) wait_for_news(stop);
    }
    flush_pending();
    return position_;
  }

 private:
  Result<> read() {
    const Result<size_t> size =
        volume_.read_journal(position_.journal_id, position_.next_usn, buffer_);
    if (!size) return read_failure(size.error());
    // The reply starts with the 8 bytes of the next position, and the records follow. The `min`
    // keeps the view inside the buffer whatever size is reported.
    const Bytes reply = Bytes(buffer_).first(std::min(*size, buffer_.size()));
    const auto next_usn = read_le<int64_t>(reply, 0);
    if (!next_usn) return fail("{}: malformed USN journal read ({} bytes)", letter_, *size);
    for (UsnRecord& record : parse_records(reply.subspan(sizeof(int64_t)))) {
      pending_.fold(std::move(record));
    }
    // Set after the records are folded, so a flush never names a position whose records are not
    // yet in the set.
    position_.next_usn = *next_usn;
    return {};
  }

  std::unexpected<Error> read_failure(const Error& error) const {
    switch (error.os_code()) {
      case platform::os_code::JournalDeleteInProgress:
      case platform::os_code::JournalNotActive:
        return fail("{}: USN journal was deleted; rescan needed", letter_);
      case platform::os_code::JournalEntryDeleted:
        return fail("{}: USN journal entries at {} were overwritten; rescan needed", letter_,
                    position_.next_usn);
      default:
        return fail(error.context(fmt::format("{}: reading USN journal", letter_)));
    }
  }

  // The journal is polled, since a read that waits could not be stopped.
  void wait_for_news(const StopFlag& stop) {
    // Sleeps in short steps, so that a stop is noticed after about 25 ms and a flush that falls
    // due need not wait for the full 200 ms.
    const platform::Instant start = clock_.now();
    while (clock_.now() - start < IDLE_WAIT && !stop.requested()) {
      clock_.sleep_for(IDLE_STEP);
      flush_when_due();
    }
  }

  void flush_when_due() {
    if (clock_.now() - last_flush_ >= FLUSH_INTERVAL) flush_pending();
  }

  void flush_pending() {
    if (pending_.changes().empty()) return;
    std::vector<UsnChange> batch = batches_.make_batch(pending_.changes());
    pending_.clear();
    // Taken after the files were examined, so a slow batch does not shorten the pause before the
    // next. With nothing pending it stays as it was, and a change after a quiet second goes out at
    // the next check.
    last_flush_ = clock_.now();
    if (!batch.empty()) sink_(std::move(batch), position_);
  }

  const char letter_;
  platform::VolumeDevice& volume_;
  const Sink& sink_;
  const platform::Clock& clock_;
  JournalPos position_;
  std::vector<uint8_t> buffer_ = std::vector<uint8_t>(READ_BUFFER_SIZE);
  PendingSet pending_;
  BatchMaker batches_{volume_};
  // Starts one interval back, so the first changes are due at once. It needs `clock_`, which must
  // be declared earlier.
  platform::Instant last_flush_ = clock_.now() - FLUSH_INTERVAL;
};

}  // namespace

Result<JournalPos> follow_journal(char letter, JournalPos saved, const StopFlag& stop,
                                  const Sink& sink, const platform::VolumeOpener& open,
                                  const platform::Clock& clock) {
  const auto volume = TRY(ntfs::open_volume(letter, platform::VolumeAccess::Read, open));
  const JournalData journal = TRY(query_journal(*volume, letter));
  TRY(check_position(letter, saved, journal));
  return Follower(letter, *volume, saved, sink, clock).run(stop);
}

}  // namespace ruze::fs::usn
