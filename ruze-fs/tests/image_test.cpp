// The scan and the journal follower on the real volumes of make_images.py, read as raw devices.
#include <gmock/gmock.h>

#include <random>

#include "ruze-base/strings.h"
#include "ruze-fs/mft/layout.h"
#include "ruze-fs/mft/scan.h"
#include "ruze-fs/ntfs/basics.h"
#include "ruze-fs/ntfs/mft_record.h"
#include "ruze-fs/tests/fake_volume.h"
#include "ruze-fs/tests/listing.h"
#include "ruze-fs/tests/scan_errors.h"
#include "ruze-fs/usn/follow.h"
#include "tests/support/files.h"
#include "tests/support/scoped_variable.h"

namespace ruze::fs::test {
namespace {

using ruze::test::source_path;
using testing::Pair;

class Image : public testing::Test {
 protected:
  void SetUp() override {
    if (!platform::exists(file_of('T', "listing"))) GTEST_SKIP() << "cannot mount NTFS images here";
  }

  static std::string file_of(char letter, std::string_view extension) {
    return source_path(fmt::format("build/ntfs-images/{}.{}", letter, extension));
  }

  static Lines shown_when_mounted(char letter) {
    const std::string text = ok(platform::read_file(file_of(letter, "listing")));
    const auto pieces = split(strip_trailing(text, "\n"), '\n');
    Lines lines(pieces.begin(), pieces.end());
    std::ranges::sort(lines);
    return lines;
  }

  // Only the journal is make-believe.
  void open(char letter) {
    device = ok(platform::open_volume_device(letter, platform::VolumeAccess::Read));
    volume.real_bytes = device.get();
  }

  Result<core::VolumeBuilder> scan_into_builder() {
    core::VolumeBuilder builder("D:", core::VolumeKind::Ntfs);
    const auto note = [&](uint64_t done, uint64_t count) { progress.emplace_back(done, count); };
    TRY(mft::scan_volume('D', builder, note, volume.opener()));
    return builder;
  }
  Result<core::Index> scan() { return committed(TRY(scan_into_builder())); }

  const ruze::test::ScopedVariable mounts{"KRVDUVORO_MOUNTS", source_path("build/ntfs-images")};
  std::unique_ptr<platform::VolumeDevice> device;
  FakeVolume volume;
  std::vector<std::pair<uint64_t, uint64_t>> progress;
};

TEST_F(Image, ScanEqualsTheMountedListingAtEveryClusterSize) {
  const std::pair<char, uint64_t> drives[] = {
      {'P', 512}, {'Q', 4096}, {'R', 65'536}, {'S', 2 << 20}};
  for (const auto& [letter, cluster_size] : drives) {
    open(letter);
    EXPECT_EQ(ok(mft::locate_mft(*device)).geometry.cluster_size, cluster_size);
    EXPECT_THAT(listing(ok(scan()), Show::Everything),
                testing::ContainerEq(shown_when_mounted(letter)))
        << letter;
  }
}

TEST_F(Image, ScanFollowsATableInMorePiecesThanOneRecordLists) {
  open('T');
  const mft::MftLayout layout = ok(mft::locate_mft(*device));
  std::string first(layout.geometry.record_size, '\0');
  ok(device->read_at(layout.geometry.mft_lcn * 4096, mutable_bytes_of(first)));
  ASSERT_TRUE(ntfs::apply_fixups(mutable_bytes_of(first)));
  ASSERT_LT(ok(ntfs::parse_mft_record(bytes_of(first))).extents.at(0).runs.size(),
            layout.runs.size());

  EXPECT_THAT(listing(ok(scan()), Show::Everything), testing::ContainerEq(shown_when_mounted('T')));
  const uint64_t count = layout.record_count();
  EXPECT_THAT(progress, testing::ElementsAre(Pair(0, count), Pair(4096, count), Pair(8192, count),
                                             Pair(count, count)));
}

// The files of a scanned volume as the volume would describe them when opened by id.
std::map<uint64_t, Result<platform::FileState>> states_of(const core::VolumeBuilder& scanned) {
  std::map<uint64_t, Result<platform::FileState>> states;
  for (const core::BuilderRecord& entry : scanned.records()) {
    const auto [size, modified, created, attributes, is_dir] = entry.meta;
    const platform::FileState state{{size, modified, created, attributes}, 0};
    ++states.try_emplace(ntfs::record_number(entry.key), state).first->second->link_count;
  }
  return states;
}

// The journal that Windows would have written while drive U became drive V.
TEST_F(Image, FollowingTheJournalEndsEqualToAFreshScan) {
  open('V');
  core::VolumeBuilder after = ok(scan_into_builder());
  volume.files = states_of(after);
  const Lines fresh = listing(committed(std::move(after)), Show::AllButFolderTimes);

  open('U');
  core::Index index = ok(scan());
  volume.journal = ok(platform::read_file(file_of('U', "usn")));
  std::vector<size_t> record_ends;
  for (size_t end = 0; end < volume.journal.size(); record_ends.push_back(end)) {
    end += ntfs::field<uint32_t>(bytes_of(volume.journal), end);
  }
  ASSERT_GT(record_ends.size(), 300);

  const StopFlag stop;
  const SkippingClock clock;
  std::mt19937 random(1);
  volume.on_journal_read = [&](int64_t usn) {
    if (usn == volume.journal_end().next_usn) stop.request();
    // Sometimes the records of several reads go into one batch.
    clock.sleep_for(std::chrono::milliseconds(random() % 2 ? 1000 : 100));
    const auto next = std::ranges::upper_bound(record_ends, usn);
    const size_t left = record_ends.end() - next, count = usn == 0 ? 4 : 1 + random() % 30;
    return sizeof usn + (left > 0 ? next[std::min(count, left) - 1] - usn : 0);
  };
  const auto sink = [&](const std::vector<UsnChange>& batch, JournalPos /*reached*/) {
    for (const UsnChange& change : batch) apply(index, 0, change);
  };
  const JournalPos start{volume.journal_id, 0};
  EXPECT_EQ(ok(usn::follow_journal('D', start, stop, sink, volume.opener(), clock)),
            volume.journal_end());
  EXPECT_THAT(listing(index, Show::AllButFolderTimes), testing::ContainerEq(fresh));
  EXPECT_THAT(fresh, testing::Contains(testing::StartsWith(R"(Inner\kept.txt|5|)")));
}

TEST_F(Image, DamageGivesAnErrorOrCostsEntries) {
  volume.image = ok(platform::read_file(file_of('Q', "ntfs")));
  const uint64_t whole = ok(scan()).live_entries();
  constexpr size_t TABLE = 4 * 4096;
  // The boot sector, the table's own record, and all records.
  const std::pair<size_t, size_t> targets[] = {{0, 72}, {TABLE, 400}, {TABLE, 150 * 1024}};
  std::mt19937 random(1);
  int errors = 0, losses = 0;
  for (int round = 0; round < 600; ++round) {
    const auto [start, size] = targets[round % 3];
    const std::string sound = volume.image.substr(start, size);
    for (size_t hits = 1 + size / 200; hits > 0; --hits) {
      volume.image[start + random() % size] = static_cast<char>(random() % 3 ? random() : 0xFF);
    }
    const Result<core::Index> index = scan();
    if (!index) {
      EXPECT_TRUE(is_scan_error(index.error().full())) << index.error().full();
    }
    errors += !index;
    losses += index && index->live_entries() < whole;
    volume.image.replace(start, size, sound);
  }
  EXPECT_GT(errors, 50);
  EXPECT_GT(losses, 50);
}

}  // namespace
}  // namespace ruze::fs::test
