// The scan on the real volumes of make_images.py, read as raw devices.
#include <gmock/gmock.h>

#include <random>

#include "ruze-base/strings.h"
#include "ruze-fs/mft/layout.h"
#include "ruze-fs/mft/scan.h"
#include "ruze-fs/ntfs/mft_record.h"
#include "ruze-fs/tests/fake_volume.h"
#include "ruze-fs/tests/listing.h"
#include "ruze-fs/tests/scan_errors.h"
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

  Result<core::Index> scan() {
    core::VolumeBuilder builder("D:", core::VolumeKind::Ntfs);
    const auto note = [&](uint64_t done, uint64_t count) { progress.emplace_back(done, count); };
    TRY(mft::scan_volume('D', builder, note, volume.opener()));
    return committed(std::move(builder));
  }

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
