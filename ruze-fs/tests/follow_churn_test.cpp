// Whole histories of a small make-believe volume: whatever happens to it, and however the journal
// is cut into batches, the index ends equal to it.
#include <gmock/gmock.h>

#include <random>

#include "ruze-fs/entry_meta.h"
#include "ruze-fs/tests/fake_volume.h"
#include "ruze-fs/tests/listing.h"
#include "ruze-fs/tests/ntfs_bytes.h"
#include "ruze-fs/usn/follow.h"

namespace ruze::fs::test {
namespace {

using namespace usn::reason;
using core::ROOT_KEY;

// Every record has a name of the same length, so that a read can end after any of them.
const size_t RECORD_BYTES = journal_record({.name = "0000"}).size();

// Files by their record numbers, which are reused as eagerly as NTFS does it.
class Disk {
 public:
  FakeVolume volume;

  uint64_t create(uint64_t parent, bool is_dir) {
    uint64_t number = 16;
    while (files_.contains(number)) ++number;
    const uint64_t reference = number | ++sequence_ << 48;
    files_[number] = {reference, parent, new_name()};
    volume.files.emplace(reference, platform::FileState{{.attributes = is_dir ? 0x10U : 0x20U}});
    record(number, FileCreate);
    return number;
  }

  void touch(uint64_t number) {
    ++info(number).modified;
    record(number, 0x8000);
  }

  void move(uint64_t number, uint64_t parent) {
    record(number, RenameOldName);
    files_[number].parent = parent;
    files_[number].name = new_name();
    record(number, RenameNewName);
  }

  void remove(uint64_t number) {
    for (const uint64_t child : numbers()) {
      if (files_.contains(child) && files_[child].parent == number) remove(child);
    }
    record(number, FileDelete);
    volume.files.erase(files_[number].reference);
    files_.erase(number);
  }

  void change_at_random(std::mt19937& random) {
    std::vector<uint64_t> all = numbers(), folders = {ROOT_KEY};
    std::ranges::copy_if(all, std::back_inserter(folders),
                         [&](uint64_t number) { return info(number).is_dir(); });
    const uint64_t folder = folders[random() % folders.size()];
    const unsigned dice = random() % 10;
    if (all.empty() || dice < 4) return (void)create(folder, dice % 3 != 1);
    const uint64_t number = all[random() % all.size()];
    if (dice < 6) return touch(number);
    if (dice == 6) return remove(number);
    if (!holds(number, folder)) move(number, folder);
  }

  core::Index scan() {
    core::VolumeBuilder builder("D:", core::VolumeKind::Ntfs);
    for (const auto& [number, file] : files_) {
      builder.push(number, file.parent, file.name, entry_meta(info(number)));
    }
    return committed(std::move(builder));
  }

 private:
  struct File {
    uint64_t reference;
    uint64_t parent;
    std::string name;
  };

  std::vector<uint64_t> numbers() const {
    std::vector<uint64_t> all;
    for (const auto& [number, file] : files_) all.push_back(number);
    return all;
  }

  bool holds(uint64_t top, uint64_t number) {
    return number == top || (number != ROOT_KEY && holds(top, files_[number].parent));
  }

  platform::FileInfo& info(uint64_t number) {
    return volume.files.at(files_[number].reference)->info;
  }
  std::string new_name() { return fmt::format("{:04}", ++names_); }

  void record(uint64_t number, uint32_t reasons) {
    const File& file = files_[number];
    volume.journal += journal_record(
        {file.reference, file.parent, 0, reasons, info(number).attributes, file.name});
  }

  std::map<uint64_t, File> files_;
  uint64_t sequence_ = 0;
  int names_ = 0;
};

// Lets `history` happen after a scan, and then catches up, every read taking `next_read` records.
void expect_index_follows(Disk& disk, const std::function<void()>& history,
                          const std::function<size_t()>& next_read) {
  core::Index index = disk.scan();
  const JournalPos start = disk.volume.journal_end();
  history();
  const StopFlag stop;
  const SkippingClock clock;
  disk.volume.on_journal_read = [&](int64_t usn) {
    if (usn == disk.volume.journal_end().next_usn) stop.request();
    clock.sleep_for(std::chrono::seconds(1));  // so that every read is a batch
    return sizeof usn + next_read() * RECORD_BYTES;
  };
  const auto sink = [&](const std::vector<UsnChange>& batch, JournalPos /*reached*/) {
    for (const UsnChange& change : batch) apply(index, 0, change);
  };
  ok(usn::follow_journal('D', start, stop, sink, disk.volume.opener(), clock));
  EXPECT_THAT(listing(index, Show::Everything),
              testing::ContainerEq(listing(disk.scan(), Show::Everything)));
}

TEST(FollowChurn, AFolderMovedOutOfADeletedOneKeepsItsContents) {
  for (const size_t records_per_batch : {100, 1}) {
    Disk disk;
    const uint64_t outer = disk.create(ROOT_KEY, true), inner = disk.create(outer, true);
    disk.create(inner, false);
    const auto history = [&] {
      disk.touch(outer);
      disk.move(inner, ROOT_KEY);
      disk.remove(outer);
    };
    expect_index_follows(disk, history, [&] { return records_per_batch; });
  }
}

TEST(FollowChurn, AFolderAndItsSubfolderChangePlaces) {
  Disk disk;
  const uint64_t outer = disk.create(ROOT_KEY, true), inner = disk.create(outer, true);
  const uint64_t innermost = disk.create(inner, true);
  const auto history = [&] {
    disk.touch(outer);
    disk.move(inner, ROOT_KEY);
    disk.move(outer, innermost);
  };
  expect_index_follows(disk, history, [] { return 100; });
}

TEST(FollowChurn, RandomHistoriesEndEqualToAFreshScan) {
  for (unsigned seed = 0; seed < 300 && !HasFailure(); ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    Disk disk;
    const auto history = [&] {
      for (int step = 0; step < 40; ++step) disk.change_at_random(random);
    };
    history();
    expect_index_follows(disk, history, [&] { return 1 + random() % (1 + seed % 60); });
  }
}

}  // namespace
}  // namespace ruze::fs::test
