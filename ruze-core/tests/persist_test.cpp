#include "ruze-core/persist/persist.h"

#include <gmock/gmock.h>

#include "ruze-core/persist/checksum.h"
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
