// The ZIP reader over small archives made for each rule: where it finds the directory, how far it
// looks for the end record, and how much of which members it gives.

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "ruze-content/extract/zip.h"
#include "ruze-content/tests/deflate.h"
#include "tests/support/expect.h"
#include "tests/support/log_capture.h"

namespace ruze::content::zip {
namespace {

using test::error_of;
using test::Zip64;
using test::ZipMember;
using Names = std::vector<std::string>;

constexpr std::string_view NO_END_RECORD = "zip: end of central directory not found";
constexpr std::string_view OVER_BUDGET = "zip: total decompressed size cap exceeded";

Names names(const ZipArchive& archive) {
  Names names;
  for (const ZipEntry& entry : archive.entries) names.push_back(entry.name);
  return names;
}

// Text that does not repeat, so that each part of its stream holds new words.
std::string numbered_lines(int count) {
  std::string text;
  for (int line = 0; line < count; ++line) text += fmt::format("line {}\n", line * 7919);
  return text;
}

TEST(Zip, FindsItsMembersBehindPrefixedDataAndInZip64Form) {
  const std::vector<ZipMember> members = {{"word/document.xml", numbered_lines(100)},
                                          {"media\\notes.txt", "stored as it is", false}};
  for (const Zip64 zip64 : {Zip64::None, Zip64::Offsets, Zip64::SizesAndOffsets}) {
    // A self-extracting stub before the archive: every offset in it is short by the stub.
    for (const size_t stub : {0, 1000}) {
      SCOPED_TRACE(fmt::format("ZIP64 layout {}, stub of {} bytes", int(zip64), stub));
      const std::string bytes =
          std::string(stub, 'x') + test::zip_archive(members, {.zip64 = zip64});
      ZipArchive archive = test::ok(open_archive(bytes));
      EXPECT_EQ(archive.base_offset, stub);
      ASSERT_EQ(names(archive), (Names{"word/document.xml", "media/notes.txt"}));
      for (size_t at = 0; at < members.size(); ++at) {
        EXPECT_EQ(test::ok(read_entry(archive, archive.entries[at])), members[at].data);
      }
    }
  }
}

TEST(Zip, FindsAMemberByItsExactNameFirstThenInAnyCase) {
  const std::string bytes = test::zip_archive(
      {{"Word/Document.xml", "first"}, {"word/document.xml", "exact"}, {"a\\b.txt", "slashed"}});
  const ZipArchive archive = test::ok(open_archive(bytes));
  const auto found = [&](std::string_view name) {
    const ZipEntry* entry = find_entry(archive.entries, name);
    return entry ? entry->name : "(none)";
  };
  EXPECT_EQ(found("word/document.xml"), "word/document.xml");
  EXPECT_EQ(found("WORD/DOCUMENT.XML"), "Word/Document.xml");
  EXPECT_EQ(found("a/b.txt"), "a/b.txt");
  EXPECT_EQ(found("a\\b.txt"), "(none)");
  EXPECT_EQ(found("word/document"), "(none)");
}

TEST(Zip, LooksForTheEndRecordWithinTheLongestCommentOnly) {
  const std::vector<ZipMember> members = {{"a.txt", "a"}};
  const std::string plain = test::zip_archive(members);
  const std::string longest(0xFFFF, 'c');
  // The end record of an empty archive, declaring a comment longer than what follows it.
  std::string false_end = test::zip_archive({});
  false_end[20] = 100;
  struct Case {
    const char* what;
    std::string bytes;
    bool found;
  };
  const Case cases[] = {
      {"the longest comment", test::zip_archive(members, {.comment = longest}), true},
      {"as many bytes after the end record", plain + longest, true},
      {"one byte more", test::zip_archive(members, {.comment = longest}) + "c", false},
      {"an end record in the comment whose comment would overrun",
       test::zip_archive(members, {.comment = false_end + "0123456789"}), true},
      {"less than an end record", plain.substr(plain.size() - 21), false},
  };
  for (const auto& [what, bytes, found] : cases) {
    Result<ZipArchive> opened = open_archive(bytes);
    if (!found) {
      EXPECT_EQ(error_of(opened), NO_END_RECORD) << what;
      continue;
    }
    ZipArchive archive = test::ok(std::move(opened));
    ASSERT_EQ(names(archive), Names{"a.txt"}) << what;
    EXPECT_EQ(test::ok(read_entry(archive, archive.entries[0])), "a") << what;
  }
}

TEST(Zip, GivesAtMost64MiBOfAMemberAnd256MiBOfAllOfThemTogether) {
  constexpr size_t MEMBER_CAP = 64 * MIB;
  // Five members of 100 MiB each, their one small stream shared.
  const std::string bomb = test::deflate_raw(std::string(100 * MIB, '\0'));
  std::vector<ZipMember> members = {{"small.txt", "x", false}};
  for (int big = 1; big <= 5; ++big) {
    members.push_back({.name = fmt::format("big{}.xml", big), .packed = bomb});
  }
  const std::string bytes = test::zip_archive(members);
  const auto size_read = [](ZipArchive& archive, size_t at) {
    return test::ok(read_entry(archive, archive.entries[at])).size();
  };

  // Four members cut at 64 MiB use all of the budget; after them nothing more is given.
  ZipArchive archive = test::ok(open_archive(bytes));
  for (size_t big = 1; big <= 4; ++big) EXPECT_EQ(size_read(archive, big), MEMBER_CAP) << big;
  EXPECT_EQ(error_of(read_entry(archive, archive.entries[5])), OVER_BUDGET);
  EXPECT_EQ(error_of(read_entry(archive, archive.entries[0])), OVER_BUDGET);

  // After one byte, what is left of the budget would cut the fourth short: it is refused instead.
  archive = test::ok(open_archive(bytes));
  EXPECT_EQ(size_read(archive, 0), 1U);
  for (size_t big = 1; big <= 3; ++big) EXPECT_EQ(size_read(archive, big), MEMBER_CAP) << big;
  EXPECT_EQ(error_of(read_entry(archive, archive.entries[4])), OVER_BUDGET);
}

TEST(Zip, GivesWhatACutStreamHeld) {
  const std::string text = numbered_lines(2000);
  const std::string stream = test::deflate_raw(text);
  const std::string bytes = test::zip_archive(
      {{.name = "half.xml", .data = text, .packed = stream.substr(0, stream.size() / 2)},
       {.name = "start.xml", .data = text, .packed = stream.substr(0, 1)}});
  ZipArchive archive = test::ok(open_archive(bytes));
  const test::LogCapture log(log::Level::Debug);
  const std::string half = test::ok(read_entry(archive, archive.entries[0]));
  EXPECT_GT(half.size(), text.size() / 4);
  EXPECT_LT(half.size(), text.size());
  EXPECT_TRUE(text.starts_with(half));
  EXPECT_EQ(log.lines(), (Names{"DEBUG [rozi_rorodoz::zip] zip: half.xml truncated (unexpected "
                                "end of data)"}));
  EXPECT_EQ(error_of(read_entry(archive, archive.entries[1])),
            "zip: inflate failed for start.xml: unexpected end of data");
}

}  // namespace
}  // namespace ruze::content::zip
