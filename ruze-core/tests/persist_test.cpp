#include "ruze-core/persist/persist.h"

#include <gmock/gmock.h>

#include "ruze-core/persist/checksum.h"
#include "ruze-core/persist/file_reader.h"
#include "ruze-core/tests/fixtures.h"
#include "ruze-platform/file.h"
#include "ruze-platform/os_error.h"
#include "tests/support/expect.h"
#include "tests/support/files.h"

namespace ruze::core {
namespace {

using namespace fixtures;
using namespace std::string_literals;
using test::ok;

uint64_t checksum_of(std::string_view bytes, size_t piece = SIZE_MAX) {
  persist::IndexChecksum checksum;
  for (; !bytes.empty(); bytes.remove_prefix(std::min(piece, bytes.size()))) {
    checksum.feed(bytes_of(bytes.substr(0, piece)));
  }
  return checksum.finish();
}

std::string file_with(const std::string& body) {
  std::string file = "KRVSIDX\0"s + body;
  append_le(file, checksum_of(body));
  return file;
}

// clang-format off
const std::string SAMPLE_VOLUME =
    "\1\0" "\2" "\3\0\0\0C:\\" "\x0C\0\0\0\0\0\0\0" "\1" "\2\0\0\0\0\xFF" "\3\0\0\0"
    "\5\0\0\0\0\0\0\0" "\xFF\xFF\xFF\xFF" "\2\0C:"
        "\0\0\0\0\0\0\0\0" "\0\0\0\0\0\0\0\0" "\0\0\0\0\0\0\0\0" "\0\0\0\0" "\1"
    "\x0A\0\0\0\0\0\0\0" "\0\0\0\0" "\2\0Ž"
        "\x34\x12\0\0\0\0\0\0" "\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF" "\7\0\0\0\0\0\0\0" "\x22\0\0\0" "\0"
    "\x0B\0\0\0\0\0\0\0" "\0\0\0\0" "\1\0d"
        "\0\0\0\0\0\0\0\0" "\0\0\0\0\0\0\0\0" "\0\0\0\0\0\0\0\0" "\0\0\0\0" "\1"s;
// clang-format on
const std::string SAMPLE = file_with("\1\0\0\0\1\0\0\0"s + SAMPLE_VOLUME);

class IndexFile : public testing::Test {
 protected:
  std::string saved(const Index& index) {
    ok(persist::save_index(index, dir_ / "index.bin"));
    return dir_.read("index.bin");
  }
  Result<Index> loaded(std::string_view bytes) {
    return persist::load_index(dir_.write("index.bin", bytes));
  }

  test::TempDir dir_;
};

TEST(IndexChecksum, HasItsKnownValuesHoweverTheBytesAreCut) {
  EXPECT_EQ(checksum_of(""), 0xAA679660321711DE);
  EXPECT_EQ(checksum_of("abc"), 0x88A79D53F7AEF7CD);
  for (size_t piece = 1; piece < 20; ++piece)
    EXPECT_EQ(checksum_of(SAMPLE, piece), checksum_of(SAMPLE));
}

TEST_F(IndexFile, HasExactlyTheseBytes) {
  Index index;
  EXPECT_EQ(saved(index), "KRVSIDX\0\1\0\0\0\0\0\0\0\x4C\x00\x4F\x77\xC3\xC3\xC3\x66"s);

  add_volume(index, "B:");
  VolumeBuilder builder("C:", VolumeKind::Smb);
  builder.push(10, ROOT_KEY, "Ž", {0x1234, -2, 7, 0x22, false});
  builder.push(11, ROOT_KEY, "d", FOLDER);
  index.set_volume_state(index.commit_volume(std::move(builder)), "\0\xFF"s);
  index.remove_volume(0);
  EXPECT_EQ(saved(index), SAMPLE);
  EXPECT_FALSE(dir_.has("index.bin.tmp"));

  const Index back = ok(loaded(SAMPLE + "what follows is not read"));
  EXPECT_EQ(back.generation(), 1u);
  EXPECT_EQ(saved(back), SAMPLE);
}

TEST_F(IndexFile, KeepsNamesAndStatesThatStraddleItsBuffers) {
  Index index = drive_with({});
  index.set_volume_state(0, std::string(3 << 19, 's'));
  for (int key = 10; key < 50; ++key)
    index.upsert(0, key, ROOT_KEY, std::string(MAX_NAME_SIZE, '0' + key), {});
  const std::string bytes = saved(index);
  EXPECT_GT(bytes.size(), 40 * MAX_NAME_SIZE + (3 << 19));
  EXPECT_TRUE(saved(ok(loaded(bytes))) == bytes);
}

TEST_F(IndexFile, SaysWhatIsWrong) {
  struct Damage {
    size_t offset;
    std::string bytes;
    std::string_view problem;
  };
  const Damage cases[] = {{7, "1", "not an KRV Duvoro index"},
                          {8, "\2", "unsupported version 2"},
                          {12, "\0\0\1"s, "too many volumes"},
                          {16, "\xFF\xFF", "too many volumes"},
                          {18, "\3", "unknown volume kind"},
                          {23, "\xFF", "root path is not UTF-8"},
                          {34, "\2", "bad state flag"},
                          {41, "\0"s, "volume without root"},
                          {45, "\6", "first entry is not a root"},
                          {53, "\0"s, "first entry is not a root"},
                          {59, "\xC5", "name is not UTF-8"},
                          {89, "\2", "bad directory flag"},
                          {98, "\1", "parent after child"},
                          {106, "\x35", "checksum mismatch"}};
  for (const auto& [offset, bytes, problem] : cases) {
    EXPECT_EQ(test::error_of(loaded(std::string(SAMPLE).replace(offset, bytes.size(), bytes))),
              "index file: " + std::string(problem));
  }
  EXPECT_EQ(test::error_of(loaded(file_with("\1\0\0\0\2\0\0\0"s + SAMPLE_VOLUME + SAMPLE_VOLUME))),
            "index file: duplicate volume id");
  EXPECT_TRUE(platform::is_not_found(persist::load_index(dir_ / "missing").error()));
}

// Files that no save writes, with a fitting checksum.
TEST_F(IndexFile, KeepsTheRootUnderItsOwnKey) {
  std::string body = SAMPLE.substr(8, SAMPLE.size() - 16);
  body[90 - 8] = ROOT_KEY;  // the key of the first entry below the root
  Index index = ok(loaded(file_with(body)));
  EXPECT_EQ(index.lookup_key(1, ROOT_KEY), index.volume(1)->root_entry);
  index.remove(1, ROOT_KEY);
  EXPECT_EQ(index.live_entries(), 3u);
}

TEST_F(IndexFile, IsRefusedWhenCutShortOrChangedAnywhere) {
  for (size_t at = 0; at < SAMPLE.size(); ++at) {
    const Result<Index> cut = loaded(SAMPLE.substr(0, at));
    EXPECT_TRUE(!cut && cut.error().os_code() == platform::os_code::EndOfFile) << at;
    for (const char bits : {'\x01', '\x80'}) {
      std::string changed = SAMPLE;
      changed[at] ^= bits;
      EXPECT_FALSE(loaded(changed)) << at;
    }
  }
}

// Many chunks of records for the work pool, in more than one block of the file (the first few
// records hold long names): a folder whose children lie far apart, deep chains, names in other
// scripts, concealed entries, and volumes with a gap between their ids.
Index large_index() {
  Index index;
  for (const char* root : {"A:", "B:", "C:"}) {
    VolumeBuilder builder(root, VolumeKind::Ntfs);
    builder.push(7, ROOT_KEY, "one", {});
    if (root[0] == 'C') {
      const auto key_of = [](uint64_t n) { return KeyHasher()(n) | 1 << 20; };
      builder.push(key_of(0), ROOT_KEY, "wide", FOLDER);
      for (uint64_t n = 1; n < 60'000; ++n) {
        const bool folder = n % 7 == 0;
        const uint64_t parent = n % 3 == 0 ? n / 3 : folder ? n - 7 : 0;
        const std::string name = fmt::format(
            "{} {:05}{}.txt", n % 5 == 0 ? "Ärger ΣΊΣΥΦΟΣ" : "a file of the wide folder", n,
            std::string(n < 300 ? 56'000 : 0, 'w'));
        builder.push(key_of(n), key_of(parent % 7 == 0 ? parent : 0), name,
                     {n, int64_t(n) * 3, -int64_t(n),
                      uint32_t(n % 11 == 0   ? 2
                               : n % 13 == 0 ? 4
                                             : 0),
                      folder});
      }
    }
    const VolumeId id = index.commit_volume(std::move(builder));
    index.set_volume_state(id, std::string(id, 's'));
  }
  index.remove_volume(1);
  return index;
}

TEST_F(IndexFile, LoadsALargeIndexAsItWasSaved) {
  const Index index = large_index();
  const std::string bytes = saved(index);
  ASSERT_GT(bytes.size(), persist::FileReader::BLOCK_SIZE);
  const Index back = ok(loaded(bytes));
  EXPECT_TRUE(saved(back) == bytes);  // every field and every list of children in its order

  EXPECT_EQ(back.slot_count(), index.live_entries());
  EntryId next = 0;  // entries are numbered densely, in file order
  for (const VolumeInfo& info : index.volumes()) {
    const Volume& volume = *back.volume(info.id);
    EXPECT_EQ(volume.root_entry, next);
    EXPECT_EQ(volume.entry_count, info.entry_count);
    EXPECT_EQ(volume.keys.size(), info.entry_count);
    next += volume.entry_count;
    for (EntryId id = volume.root_entry; id < next; ++id) {
      const uint64_t key = back.entry(id).key;
      EXPECT_EQ(back.lookup_key(info.id, key), id);
      const EntryId original = index.lookup_key(info.id, key).value();
      EXPECT_EQ(back.folded_name(id), index.folded_name(original));
      EXPECT_EQ(back.hidden().contains(id), index.hidden().contains(original));
      EXPECT_EQ(back.folders().contains(id), index.folders().contains(original));
      if (id != volume.root_entry) {
        EXPECT_EQ(back.entry(back.entry(id).parent).key,
                  index.entry(index.entry(original).parent).key);
      }
    }
  }
}

// Where each entry record of the volume record at `offset` starts, and where the volume ends.
std::pair<std::vector<size_t>, size_t> records_of(std::string_view file, size_t offset) {
  const auto u32 = [&](size_t at) { return read_le<uint32_t>(bytes_of(file), at).value(); };
  offset += 3;
  offset += 4 + u32(offset) + 8;
  if (file[offset++] == 1) offset += 4 + u32(offset);
  std::vector<size_t> records(u32(offset));
  offset += 4;
  for (size_t& record : records) {
    record = offset;
    offset += 43 + read_le<uint16_t>(bytes_of(file), offset + 12).value();
  }
  return {records, offset};
}

// What reading front to back meets first is what the loader says, wherever the records lie.
TEST_F(IndexFile, SaysWhatIsWrongWithTheFirstDamagedRecord) {
  Index index = large_index();
  index.remove_volume(0);
  const std::string bytes = saved(index);
  const auto [records, end] = records_of(bytes, 16);
  ASSERT_EQ(end + 8, bytes.size());
  // The first record of the second block, which holds several chunks of records.
  const size_t b =
      std::ranges::upper_bound(records, persist::FileReader::BLOCK_SIZE) - records.begin() - 1;
  ASSERT_GT(b, 0u);
  ASSERT_LT(b + 45'000, records.size());
  const auto name_of = [&](size_t record) { return records[record] + 14; };
  const auto tail_of = [&](size_t record) {
    return (record + 1 < records.size() ? records[record + 1] : end) - 29;
  };

  struct Damage {
    size_t offset;
    std::string bytes;
  };
  const auto bad_name = [&](size_t record) { return Damage{name_of(record), "\xFF"}; };
  const auto bad_flag = [&](size_t record) { return Damage{tail_of(record) + 28, "\2"}; };
  const auto own_parent = [&](size_t record) {
    std::string position;
    append_le(position, uint32_t(record));
    return Damage{records[record] + 8, position};
  };
  struct Case {
    std::vector<Damage> damages;
    size_t cut = SIZE_MAX;
    std::string_view problem;
  };
  const Case cases[] = {
      {{bad_flag(b + 40'000), bad_name(b / 2)}, SIZE_MAX, "name is not UTF-8"},
      {{bad_name(b + 35'000), bad_flag(b + 20'000)}, SIZE_MAX, "bad directory flag"},
      {{own_parent(b + 10'000), bad_flag(b + 45'000)}, SIZE_MAX, "parent after child"},
      {{bad_name(b + 20'000)}, tail_of(b + 20'000) + 5, "name is not UTF-8"},
      {{bad_flag(b / 3)}, name_of(b + 20'000), "bad directory flag"},
      {{bad_name(records.size() - 1), {records[0] + 8, "\0"s}},
       SIZE_MAX,
       "first entry is not a root"},
      {{bad_name(records.size() - 1)}, SIZE_MAX, "name is not UTF-8"},
      {{}, name_of(b + 20'000) + 2, ""},
      {{}, tail_of(records.size() - 1) + 28, ""},
  };
  for (const auto& [damages, cut, problem] : cases) {
    std::string file = bytes;
    for (const auto& [offset, damage] : damages) file.replace(offset, damage.size(), damage);
    const Result<Index> back = loaded(file.substr(0, cut));
    if (problem.empty()) {
      EXPECT_TRUE(!back && back.error().os_code() == platform::os_code::EndOfFile) << cut;
    } else {
      EXPECT_EQ(test::error_of(back), "index file: " + std::string(problem));
    }
  }

  // A damaged record comes before a damaged volume record after it.
  std::string two = bytes.substr(0, end) + SAMPLE_VOLUME + bytes.substr(end);
  two.replace(12, 1, "\2");
  two.replace(end + 2, 1, "\3");
  EXPECT_EQ(test::error_of(loaded(two)), "index file: unknown volume kind");
  two.replace(tail_of(100) + 28, 1, "\2");
  EXPECT_EQ(test::error_of(loaded(two)), "index file: bad directory flag");
}

// Files that no save writes: parents anywhere before their children.
TEST_F(IndexFile, ListsChildrenNewestFirstWhereverTheirParentsLie) {
  constexpr uint32_t COUNT = 70'000;
  std::string body =
      "\1\0\0\0\1\0\0\0"s
      "\0\0\1\2\0\0\0C:\0\0\0\0\0\0\0\0\0"s;
  append_le(body, COUNT);
  std::vector<uint32_t> parents(COUNT);
  for (uint32_t at = 0; at < COUNT; ++at) {
    const uint64_t hash = KeyHasher()(at);
    parents[at] = at == 0 ? 0xFFFF'FFFF : hash % 4 == 0 ? 0 : hash % 4 == 1 ? at - 1 : hash % at;
    append_le(body, at == 0 ? ROOT_KEY : uint64_t{at} + 100);
    append_le(body, parents[at]);
    // Long names at first, so that the second block of the file holds most records.
    const std::string name(at < 300 ? 56'000 : 1, 'x');
    append_le(body, static_cast<uint16_t>(name.size()));
    body += name + std::string(29, '\0');
  }
  const Index index = ok(loaded(file_with(body)));
  std::vector<std::vector<EntryId>> expected(COUNT);
  for (uint32_t at = COUNT; at-- > 1;) expected[parents[at]].push_back(at);
  for (uint32_t at = 0; at < COUNT; ++at) {
    EntryId previous = NO_ENTRY;
    std::vector<EntryId> children;
    for (const EntryId child : index.children(at)) {
      children.push_back(child);
      EXPECT_EQ(index.entry(child).parent, at);
      EXPECT_EQ(index.entry(child).prev_sibling, previous);
      previous = child;
    }
    EXPECT_EQ(children, expected[at]) << at;
  }
}

TEST_F(IndexFile, AFailedSaveLeavesWhatWasThereAndNothingElse) {
  dir_.write("in the way\\file");
  EXPECT_FALSE(persist::save_index(Index(), dir_ / "in the way"));
  EXPECT_FALSE(dir_.has("in the way.tmp"));

  dir_.write("index.bin", SAMPLE);
  dir_.write("index.bin.tmp\\file");
  EXPECT_FALSE(persist::save_index(Index(), dir_ / "index.bin"));
  EXPECT_EQ(dir_.read("index.bin"), SAMPLE);
}

}  // namespace
}  // namespace ruze::core
