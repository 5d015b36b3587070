/*
 * Checks the parts that a scan is built from, each on its own: reading the boot sector, decoding
 * and checking runlists, joining the extents of the table, and reading bytes through a runlist.
 * Most tests run a table of small inputs against the exact error text, where "(no error)" stands
 * for success. The inputs sit in pairs on both sides of a limit where they can, so a bound that
 * moves by one shows.
 */
#include <gmock/gmock.h>

#include "ruze-fs/ntfs/boot_sector.h"
#include "ruze-fs/ntfs/mft_record.h"
#include "ruze-fs/ntfs/volume.h"
#include "ruze-fs/tests/fake_volume.h"
#include "ruze-fs/tests/listing.h"
#include "ruze-fs/tests/ntfs_bytes.h"

namespace ruze::fs::test {
namespace {

using namespace std::string_literals;
using ntfs::Runlist;

TEST(BootSector, RefusesImpossibleGeometry) {
  // Each case overwrites a few bytes of a good sector. Literals with a zero byte need the `s`
  // suffix, since they would otherwise end at it. Sizes above 0x80 are negative exponents: 0xE8 is
  // -24, so 2^24 sectors of 512 bytes make 8589934592.
  const std::tuple<size_t, std::string, const char*> cases[] = {
      {3, "EXFAT", "not an NTFS volume"},
      {11, "\x00\x01"s, "(no error)"},
      {11, "\x80\x00"s, "invalid bytes per sector 128"},
      {11, "\x00\x03"s, "invalid bytes per sector 768"},
      {11, "\x00\x20"s, "invalid bytes per sector 8192"},
      {13, "\x00"s, "invalid sectors per cluster 0"},
      {13, "\x03", "invalid sectors per cluster 3"},
      {13, "\x81", "invalid sectors per cluster 0x81"},
      {13, "\xE7", "invalid sectors per cluster 0xe7"},
      {13, "\xE8", "cluster size 8589934592 too large"},
      {64, "\x00"s, "invalid clusters per MFT record 0"},
      {64, "\x03", "unsupported MFT record size 3072"},
      {64, "\xEC", "unsupported MFT record size 1048576"},
      {64, "\xEB", "invalid MFT record size exponent 21"},
      {64, "\x80", "invalid MFT record size exponent 128"},
      {48, "\x00"s, "invalid $MFT cluster 0"},
      {48, "\x0F\x27", "(no error)"},
      {48, "\x10\x27", "$MFT location beyond end of volume"},
      {55, "\x40", "$MFT location beyond end of volume"},
  };
  for (const auto& [offset, bytes, message] : cases) {
    const std::string sector = boot_sector().replace(offset, bytes.size(), bytes);
    EXPECT_EQ(error_of(ntfs::parse_boot_sector(bytes_of(sector))), message);
  }
}

TEST(BootSector, BoundsTheClustersSoThatNoByteCountOverflows) {
  // One below the quotient, so that even one cluster past the last still has a byte offset that
  // fits in 64 bits.
  constexpr uint64_t MOST = UINT64_MAX / 1024 - 1;
  // Sectors are halved, rounded up, and one cluster is added: 20'001 gives 10'001 + 1. Zero
  // sectors counts as an unknown size and gets the upper bound.
  const std::pair<uint64_t, uint64_t> cases[] = {
      {20'000, 10'001}, {20'001, 10'002}, {0, MOST}, {UINT64_MAX, MOST}, {UINT64_MAX / 2, MOST}};
  for (const auto& [total_sectors, clusters] : cases) {
    std::string sector = boot_sector();
    put(sector, 40, total_sectors);
    EXPECT_EQ(ok(ntfs::parse_boot_sector(bytes_of(sector))).volume_clusters, clusters);
  }
}

TEST(Runlist, OffsetsAreSignedAndSkipSparseRuns) {
  // The header 0x21 means one byte of length and two of offset. The last offset, 0xFEF0, is -0x110
  // and counts from the run at 0x110, past the sparse one, which gives 0. The length 0x87 stays
  // positive, and the byte after the closing zero is ignored.
  EXPECT_EQ(ok(ntfs::decode_runlist(bytes_of("\x21\x05\x10\x01\x01\x87\x21\x02\xF0\xFE\x00\x77"s))),
            (Runlist{{0x110, 5}, {std::nullopt, 0x87}, {0, 2}}));
}

TEST(Runlist, RefusesMalformedRuns) {
  // The position in a message is that of the run's header: in the second case the run at byte 0 is
  // whole, and the one at byte 2 lacks a byte. The last case adds the largest signed offset to
  // cluster 1.
  const std::pair<std::string, const char*> cases[] = {
      {"\x10\x05", "corrupt runlist at byte 0"},
      {"\x01\x05\x21\x05\x00"s, "corrupt runlist at byte 2"},
      {"\x09" + std::string(9, '\x01'), "corrupt runlist at byte 0"},
      {"\x91" + std::string(10, '\x01'), "corrupt runlist at byte 0"},
      {"\x01\x00"s, "zero-length run in runlist"},
      {"\x11\x05\xFF", "negative LCN in runlist"},
      {"\x11\x01\x01\x81\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F", "runlist LCN overflow"},
  };
  for (const auto& [bytes, message] : cases) {
    EXPECT_EQ(error_of(ntfs::decode_runlist(bytes_of(bytes))), message);
  }
}

TEST(Runlist, MustLieInsideTheVolume) {
  // The volume has 100 clusters. Sparse runs count towards the total too, and with `UINT64_MAX` of
  // them a plain sum would wrap round to 0.
  const std::pair<Runlist, const char*> cases[] = {
      {{{90, 10}, {std::nullopt, 90}}, "(no error)"},
      {{{90, 11}}, "run at cluster 90 (+11) lies beyond the end of the volume"},
      {{{0, 60}, {0, 41}}, "runlist longer than the volume"},
      {{{0, 1}, {std::nullopt, UINT64_MAX}}, "runlist longer than the volume"},
  };
  for (const auto& [runs, message] : cases) {
    EXPECT_EQ(error_of(ntfs::check_runs_in_volume(runs, 100)), message);
  }
}

TEST(Runlist, ExtentsJoinInOrderAndWithoutGaps) {
  const ntfs::MftExtent first{0, {{4, 8}}, 777};
  // Given in reverse: extents are ordered by their first virtual cluster, not by their place in
  // the list.
  EXPECT_EQ(ok(ntfs::assemble_mft_runs({{8, {{50, 2}}}, first})).runs, (Runlist{{4, 8}, {50, 2}}));
  EXPECT_EQ(error_of(ntfs::assemble_mft_runs({first, {10, {{50, 2}}}})),
            "$MFT runlist gap at VCN 8 (next extent starts at 10)");
  EXPECT_EQ(error_of(ntfs::assemble_mft_runs({first, {8, {{50, UINT64_MAX}}}})),
            "$MFT runlist overflow");
}

TEST(Stream, IsReadAcrossRunsAndHoles) {
  FakeVolume volume{.image = std::string(512, 'a') + std::string(512, 'b') + std::string(512, 'c')};
  FakeDevice device(volume, platform::VolumeAccess::Read);
  // In the order of the stream: b, c, a hole, a, and then a cluster just past the image's end.
  const Runlist runs = {{1, 2}, {std::nullopt, 1}, {0, 1}, {3, 1}};
  const auto read = [&](uint64_t offset, uint64_t length) {
    return ntfs::read_stream_range(device, runs, 512, offset, length);
  };
  // Two bytes of c, the hole as 512 zeros, and three of a: 517 in all.
  EXPECT_EQ(ok(read(1022, 517)), "cc" + std::string(512, '\0') + "aaa");
  EXPECT_EQ(error_of(read(2048, 1)), "unexpected end of volume at offset 1536");
  // The range touches virtual clusters 5 to 7, and the message names the last one.
  EXPECT_EQ(error_of(read(2560, 1025)), "virtual cluster 7 is not mapped by the runlist");
  EXPECT_EQ(error_of(read(UINT64_MAX, 2)), "read offset overflow");
  // This sum would wrap as well, but the length is refused first.
  EXPECT_EQ(error_of(read(1, UINT64_MAX)), "read too large");
}

}  // namespace
}  // namespace ruze::fs::test
