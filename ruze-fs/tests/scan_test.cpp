// The scan on hand-made volumes. Real ones are in image_test.cpp.
#include "ruze-fs/mft/scan.h"

#include <gmock/gmock.h>

#include "ruze-fs/tests/fake_volume.h"
#include "ruze-fs/tests/listing.h"
#include "ruze-fs/tests/ntfs_bytes.h"
#include "tests/support/log_capture.h"

namespace ruze::fs::test {
namespace {

using namespace std::string_literals;
using enum ntfs::NameSpace;
using testing::ElementsAre;
using testing::StartsWith;
namespace os_code = platform::os_code;

// An empty attribute list. Its presence alone makes the scan expect extension records for the
// file.
const std::string HAS_LIST = resident(0x20, "");

// Runs the scan on an image in memory. A test changes `volume`, scans, and then looks at `builder`
// and `progress`.
class Scan : public testing::Test {
 protected:
  Result<JournalPos> scan() {
    // A fresh builder for each scan, so that a test may scan many times. `progress` is not cleared
    // and keeps growing.
    builder = core::VolumeBuilder("C:", core::VolumeKind::Ntfs);
    const auto note = [&](uint64_t done, uint64_t count) { progress.emplace_back(done, count); };
    return mft::scan_volume('c', builder, note, volume.opener());
  }

  // "record.link<parent name", in the order of the builder.
  Lines entries(const std::vector<std::pair<size_t, std::string>>& records) {
    volume.image = volume_image(records);
    ok(scan());
    return lines();
  }

  Lines lines() const {
    Lines lines;
    for (const core::BuilderRecord& entry : builder.records()) {
      // The low 48 bits of a key are the record number and the top 16 number the links of one
      // file: the second name of record 20 prints as "20.1".
      lines.push_back(fmt::format("{}.{}<{} {}", entry.key & 0xFFFF'FFFF'FFFF, entry.key >> 48,
                                  entry.parent_key, builder.name(entry)));
    }
    return lines;
  }

  // By place in the builder, not by record number.
  core::EntryMeta meta(size_t position) const { return builder.records().at(position).meta; }

  FakeVolume volume{.image = volume_image({})};
  core::VolumeBuilder builder{"C:", core::VolumeKind::Ntfs};
  std::vector<std::pair<uint64_t, uint64_t>> progress;
};

TEST_F(Scan, ChoosesTheNamesThatAUserSees) {
  // A DOS name is dropped as soon as any other usable name exists, even one of an unknown name
  // space, but an empty name does not count as one. Names in the same folder that differ only in
  // case become one entry, while the same name in two folders makes two.
  const std::pair<std::string, Lines> cases[] = {
      {file_name("LONG~1", 5, Dos) + file_name("Long name"), {"20.0<5 Long name"}},
      {file_name("ONLY", 5, Dos), {"20.0<5 ONLY"}},
      {file_name("A", 5, Dos) + file_name("B", 5, Dos), {"20.0<5 A", "20.1<5 B"}},
      {file_name("p", 5, Posix) + file_name("w", 5, Win32AndDos), {"20.0<5 w", "20.1<5 p"}},
      {file_name("D", 5, Dos) + file_name("odd", 5, ntfs::NameSpace{9}), {"20.0<5 odd"}},
      {file_name("ąσ", 5, Posix) + file_name("ĄΣ"), {"20.0<5 ĄΣ"}},
      {file_name("same") + file_name("same", 30), {"20.0<5 same", "20.1<30 same"}},
      {file_name("") + file_name("kept", 5, Dos), {"20.0<5 kept"}},
  };
  for (const auto& [names, expected] : cases) {
    EXPECT_EQ(entries({{20, file_record(names)}}), expected);
  }
}

TEST_F(Scan, LeavesOutSystemFilesAndUnusableRecords) {
  const std::string good = file_record(file_name("good"));
  // Alters one byte of a copy, so that each bad record has a single flaw.
  const auto changed = [&](size_t offset, char byte) {
    return std::string(good).replace(offset, 1, 1, byte);
  };
  // Records below 16 are the system's, except for the root, record 5, which keeps one name and
  // becomes its own parent whatever its bytes say. Records 16 and 63 are the first and last that
  // count. Byte 60 is the low byte of the first attribute's length, 104, so zeroing it leaves no
  // length; 100 bytes in use end before that attribute does, at 160.
  EXPECT_THAT(entries({{5, file_record(file_name(".", 9) + file_name("second"), 3)},
                       {15, good},
                       {16, good},
                       {17, file_record(file_name("not in use"), 0)},
                       {18, changed(0, 'B')},
                       {19, changed(1023, 'x')},  // torn
                       {20, changed(6, 2)},       // fixups for half of it
                       {21, changed(60, 0)},      // an attribute of no length
                       {22, changed(24, 100)},    // an attribute beyond the bytes in use
                       {63, good}}),
              ElementsAre("5.0<5 .", "16.0<5 good", "63.0<5 good"));
}

TEST_F(Scan, TakesSizesAndTimesFromTheBestSource) {
  const std::string times = standard_information(11, 22, 0x2), name = file_name("a", 5, Win32, 99);
  entries({{20, file_record(times + name + resident(0x80, "abc"), 3)},
           {21, file_record(times + name + resident(0x80, "abc") + non_resident(0x80, "", 7, 4))},
           {22, file_record(name + file_name("b", 5, Win32, 120) + file_name("C", 5, Dos, 500))}});
  // A folder has size 0 whatever its data or name say, and gains the folder attribute 0x10.
  EXPECT_EQ(meta(0), (core::EntryMeta{0, 22, 11, 0x12, true}));
  // The data's own size, 3, wins over the 99 in the name, and a piece that starts at a later
  // cluster does not count.
  EXPECT_EQ(meta(1), (core::EntryMeta{3, 22, 11, 0x2, false}));
  // Without data the size comes from the names, but the 500 of the dropped DOS name is ignored.
  EXPECT_EQ(meta(2), (core::EntryMeta{.size = 120}));
}

TEST_F(Scan, JoinsExtensionRecordsToTheirBase) {
  // Record 30 with sequence number 2 in the top bits.
  const uint64_t base = 30 | uint64_t{2} << 48;
  // Files with a list can be finished only after the whole table is read, so record 30 comes last,
  // its own name first and then those of its extensions in table order. Record 41 is dropped
  // because its base has no list.
  EXPECT_THAT(entries({{20, file_record(file_name("before") + resident(0x80, "12"), 1, base)},
                       {30, file_record(HAS_LIST + file_name("base"))},
                       {31, file_record(standard_information(1, 2, 4) + file_name("after") +
                                            resident(0x80, "12345"),
                                        1, base)},
                       {40, file_record(file_name("without a list"))},
                       {41, file_record(file_name("stray"), 1, 40)},
                       {42, file_record(file_name("its own base"), 1, 42)},
                       // The table's own name may have been moved to one of its extensions.
                       {43, file_record(file_name("$MFT"), 1, uint64_t{1} << 48)}}),
              ElementsAre("40.0<5 without a list", "42.0<5 its own base", "30.0<5 base",
                          "30.1<5 before", "30.2<5 after"));
  // The size is from record 20, which comes first, and the times from record 31, the only one to
  // have them. Every link of the file carries both.
  EXPECT_EQ(meta(4), (core::EntryMeta{2, 2, 1, 4, false}));
}

TEST_F(Scan, ExplainsADamagedTable) {
  // Maps only the first 32 of the 64 records, so the rest of the table has to come from an
  // extension record.
  const std::string data = non_resident(0x80, "\x11\x20\x04", 64 * RECORD_SIZE);
  // Record 20 lies in the mapped half but is blank. Record 40 lies in the other half, which could
  // be found only by reading record 40 itself.
  const auto continued_in = [&](uint64_t record) {
    return file_record(resident(0x20, attribute_list_entry(32, record)) + data);
  };
  // Shortens the attribute and its stated length together, so that the record around it stays well
  // formed.
  const auto cut = [](std::string attribute, uint32_t size) {
    put(attribute, 4, size);
    return file_record(attribute.substr(0, size));
  };
  const std::pair<std::string, const char*> cases[] = {
      {std::string(RECORD_SIZE, 'x'), "$MFT record 0 is corrupt"},
      {file_record(resident(0x80, "")), "$MFT has no data runs"},
      {file_record(HAS_LIST), "$MFT data size missing"},
      {cut(data, 16), "truncated $DATA header"},
      {cut(data, 40), "truncated $DATA runlist"},
      {cut(HAS_LIST, 16), "bad $ATTRIBUTE_LIST"},
      {cut(non_resident(0x20, "", 0), 32), "truncated $ATTRIBUTE_LIST runlist"},
      {file_record(non_resident(0x20, "", 67'108'865)),
       "$MFT attribute list too large (67108865 bytes)"},
      {continued_in(20), "$MFT extension record 20 is corrupt"},
      {continued_in(40),
       "reading $MFT extension record 40: virtual cluster 40 is not mapped by the runlist"},
      {file_record(non_resident(0x80, "\x21\x02\x10\x27", 1)),
       "run at cluster 10000 (+2) lies beyond the end of the volume"},
      {file_record(non_resident(0x80, "\x11\x50\x04", 1 << 20)),
       "unexpected end of volume at offset 69632"},
  };
  for (const auto& [record, message] : cases) {
    volume.image = volume_image({{0, record}});
    EXPECT_EQ(error_of(scan()), message);
  }
  // Leaves one sector, less than the scan reads for the boot sector.
  volume.image.resize(512);
  EXPECT_EQ(error_of(scan()), "reading boot sector: unexpected end of volume at offset 512");
}

TEST_F(Scan, JumpsOverASparseStretchOfAnySize) {
  constexpr uint64_t HOLE = uint64_t{1} << 40;
  // 32 clusters from cluster 4, a hole of 2^40, and 32 clusters from 4 + 0x20 = 36.
  const std::string runs = "\x11\x20\x04\x06\x00\x00\x00\x00\x00\x01\x11\x20\x20"s;
  volume.image = volume_image({{0, file_record(non_resident(0x80, runs, UINT64_MAX))},
                               {33, file_record(file_name("beyond"))}});
  // With no sector count the volume's bound is lifted; otherwise the hole would be longer than the
  // volume.
  put<uint64_t>(volume.image, 40, 0);
  ok(scan());
  ASSERT_EQ(builder.size(), 1);
  // Slot 33 of the image is cluster 37, the second of the last run, hence 32 + HOLE + 1.
  EXPECT_EQ(builder.records()[0].key, HOLE + 33);
  EXPECT_EQ(progress.back(), std::pair(HOLE + 64, HOLE + 64));
}

// More chunks than buffers, so that each buffer is read into again while others wait to be parsed.
TEST_F(Scan, WritesTheEntriesOfEveryChunkInTheOrderOfTheTable) {
  constexpr size_t RECORDS = 25'000;  // six chunks of 4 MiB and a part
  // The length takes two bytes here: 0x61A8 is 25'000.
  std::string table = file_record(non_resident(0x80, "\x12\xA8\x61\x04"s, RECORDS * RECORD_SIZE));
  table.resize(RECORDS * RECORD_SIZE);
  Lines expected;
  // Steps of 999 put several files into each chunk of 4096 records, at a different place each
  // time.
  for (size_t number = 16; number < RECORDS; number += 999) {
    table.replace(number * RECORD_SIZE, RECORD_SIZE,
                  file_record(file_name(fmt::format("file {}", number))));
    expected.push_back(fmt::format("{}.0<5 file {}", number, number));
  }
  volume.image = boot_sector() + table;
  // Room for the table, which ends at cluster 25'004; the default of 20'000 sectors would be too
  // few.
  put<uint64_t>(volume.image, 40, 2 * (RECORDS + 8));
  ok(scan());
  EXPECT_EQ(lines(), expected);
  // A report of 0 comes first, then one per full chunk up to 24'576, and last the full count.
  std::vector<std::pair<uint64_t, uint64_t>> chunks{{0, RECORDS}};
  for (uint64_t done = 4096; done < RECORDS; done += 4096) chunks.emplace_back(done, RECORDS);
  chunks.emplace_back(RECORDS, RECORDS);
  EXPECT_EQ(progress, chunks);
}

TEST_F(Scan, LetsAPanicThroughWhileTheReaderIsAhead) {
  // 0x6000 clusters are 24 MiB, six chunks.
  volume.image = volume_image({{0, file_record(non_resident(0x80, "\x12\x00\x60\x04"s, 1 << 30))}});
  volume.image.resize(25 << 20);
  put<uint64_t>(volume.image, 40, 0);
  const auto panic = [](uint64_t done, uint64_t /*count*/) {
    // Lets the opening report of 0 pass and throws at the first finished chunk, with five still to
    // come. The exception has to reach the caller, and the scan must not hang on its reader.
    if (done > 0) throw std::range_error("panic");
  };
  EXPECT_THROW((void)mft::scan_volume('c', builder, panic, volume.opener()), std::range_error);
}

TEST_F(Scan, GivesTheJournalPositionFromBeforeItBegan) {
  volume.journal = "12345678";
  // The journal grows with every report, so a position taken any later than the start would be
  // above 8.
  const auto write = [&](uint64_t /*done*/, uint64_t /*count*/) { volume.journal += "12345678"; };
  EXPECT_EQ(ok(mft::scan_volume('C', builder, write, volume.opener())), (JournalPos{0xAB, 8}));
  // Nothing was created, since the journal was already there.
  EXPECT_EQ(volume.created_with.first, 0);
}

TEST_F(Scan, CreatesAMissingJournal) {
  // Made before the scan so that it catches the very first line.
  const ruze::test::LogCapture log;
  volume.query_error = os_code::JournalNotActive;
  ok(scan());
  EXPECT_THAT(volume.created_with, testing::Pair(33'554'432, 8'388'608));
  EXPECT_THAT(log.lines(),
              ElementsAre("INFO [ruze_fs::usn::os] c: USN journal not active, creating it",
                          "INFO [ruze_fs::mft] c: NTFS cluster 1024 B, record 1024 B, MFT 0 MiB in "
                          "1 runs, 64 records",
                          StartsWith("INFO [ruze_fs::mft] c: MFT scan done: 0 entries in ")));
}

TEST_F(Scan, ExplainsWhyTheVolumeOrItsJournalIsOutOfReach) {
  const Error denied = platform::os_error(os_code::AccessDenied);
  const auto refuse = [&](char /*letter*/, platform::VolumeAccess /*access*/) {
    return fail(denied);
  };
  // The letter is checked before the opener is called, or the message would be about access.
  EXPECT_EQ(error_of(mft::scan_volume('1', builder, {}, refuse)), "invalid drive letter '1'");
  EXPECT_EQ(error_of(mft::scan_volume('c', builder, {}, refuse)),
            R"(cannot open volume \\.\C: (administrator rights required): )" + denied.full());

  volume.query_size = 31;
  EXPECT_EQ(error_of(scan()), "c: cannot query USN journal: short USN_JOURNAL_DATA");
  // Both calls would fail now, and the message shows that creation is not tried after a refused
  // query.
  volume.query_error = volume.create_error = os_code::AccessDenied;
  EXPECT_EQ(error_of(scan()), "c: cannot query USN journal: " + denied.full());
  // Only this answer leads on to creation, which still fails with the error set above.
  volume.query_error = os_code::JournalNotActive;
  EXPECT_EQ(error_of(scan()), "c: cannot create USN journal: " + denied.full());
}

}  // namespace
}  // namespace ruze::fs::test
