// Tables of documents that would outgrow the memory of one document: what does not fit is left out.

#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <vector>

#include "fmt/format.h"
#include "ruze-content/extract.h"
#include "ruze-content/extract/budget.h"
#include "ruze-content/extract/encoding.h"
#include "ruze-content/extract/markup.h"
#include "ruze-content/extract/rtf.h"
#include "ruze-content/extract/workbook.h"
#include "ruze-content/extract/zip.h"
#include "ruze-content/tests/deflate.h"
#include "ruze-content/tests/peak.h"
#include "tests/support/expect.h"

namespace ruze::content {
namespace {

TEST(DocumentMemory, EndsTheFontTableOfAnRtfFile) {
  // Every font is Baltic, but a kilobyte holds only the first few of them.
  std::string table;
  for (int font = 0; font < 1000; ++font) table += fmt::format("\\f{}\\fcharset186 ", font);
  const std::string rtf = "{\\rtf1{\\fonttbl" + table + "}\\f0\\'c0\\f999\\'c0}";
  EXPECT_EQ(rtf::rtf_to_text(rtf), "ĄĄ");
  EXPECT_EQ(rtf::rtf_to_text(rtf, 1024), "ĄÀ");
}

TEST(DocumentMemory, EndsTheSharedStringsOfAWorkbook) {
  std::string part = "<sst>";
  for (int i = 0; i < 1000; ++i) part += fmt::format("<si><t>s{}</t></si>", i);
  MemoryBudget memory(1024);
  office::SharedStrings shared = office::read_shared_strings(part + "</sst>", memory);
  EXPECT_EQ(shared.fetch(0), "s0");
  EXPECT_EQ(shared.fetch(20), "s20");
  EXPECT_EQ(shared.fetch(999), "");
  EXPECT_LT(memory.left(), 32U);
}

TEST(DocumentMemory, TakesNoMoreOfALongTextThanTheOutputHolds) {
  // The reference straddles the end of the first piece, which must not cut it.
  const std::string text = std::string(MAX_TEXT_SIZE - 3, 'a') + "&amp;" + std::string(MIB, 'b');
  for (const auto markup : {text::Markup::Html, text::Markup::Xml}) {
    const std::string out = text::markup_to_text(text, markup);
    EXPECT_EQ(out.size(), MAX_TEXT_SIZE);
    EXPECT_TRUE(out.ends_with("aaa&bb"));
  }
}

TEST(DocumentMemory, HoldsOnlyTheZipDirectoryThatFits) {
  // Names of bytes that are not UTF-8, each of which becomes three.
  std::vector<test::ZipMember> members = {{"word/document.xml", "<w:t>Hello</w:t>"}};
  for (char last = 'a'; last <= 'z'; ++last) {
    members.push_back({std::string(60'000, '\xFF') + last, "", false});
  }
  const std::string bytes = test::zip_archive(members);
  constexpr size_t MEMORY = 2 * MIB;
  MemoryBudget memory(MEMORY);
  std::optional<zip::ZipArchive> archive;
  const int64_t peak =
      test::peak_memory_of([&] { archive = test::ok(zip::open_archive(bytes, memory)); });
  EXPECT_EQ(archive->entries.front().name, "word/document.xml");
  EXPECT_LT(archive->entries.size(), members.size());
  EXPECT_GT(archive->entries.size(), 5U);
  EXPECT_LE(peak, static_cast<int64_t>(MEMORY + MIB));  // one name is decoded before it is held
  archive.reset();
  EXPECT_EQ(memory.left(), MEMORY);
  // With a document's own memory, every name fits.
  EXPECT_EQ(test::ok(office::extract_from_bytes(DocKind::Docx, bytes, StopFlag())), "Hello");
}

TEST(DocumentMemory, DecodesOfAMarkupFileWhatFitsBesideItsBytes) {
  // Each byte is a fault, which becomes the three bytes of U+FFFD: 192 MiB, growing.
  const std::string html = std::string(text::UTF8_BOM) + std::string(64 * MIB - 3, '\xFF');
  std::string text;
  const int64_t peak = test::peak_memory_of(
      [&] { text = test::ok(office::extract_from_bytes(DocKind::Html, html, StopFlag())); });
  EXPECT_EQ(text.size(), MAX_TEXT_SIZE - 2);  // whole characters
  EXPECT_TRUE(text.starts_with("\uFFFD\uFFFD"));
  EXPECT_LE(peak, static_cast<int64_t>(DOCUMENT_MEMORY + MIB));
}

TEST(DocumentMemory, CutsADecodedTextAtACharacter) {
  using namespace std::string_literals;
  struct Case {
    std::string bytes;
    size_t max_size;
    std::string text;
  };
  const Case cases[] = {
      {"\xC0\xC0\xC0\xC0", 5, "ĄĄ"},  // Windows-1257, two bytes each
      {"\xFF\xFE"
       "A\0\x3D\xD8\x00\xDE"s,
       4, "A"},  // a surrogate pair is one character
      {"\xFF\xFE"
       "A\0\x3D\xD8\x00\xDE"s,
       5, "A\U0001F600"},
      {"\xEF\xBB\xBF"
       "ab\xFF"
       "c",
       4, "ab"},                  // U+FFFD takes three
      {"abc\xC4\x85", 4, "abc"},  // valid UTF-8
  };
  for (const Case& c : cases) EXPECT_EQ(text::decode_text(c.bytes, c.max_size), c.text) << c.bytes;
}

}  // namespace
}  // namespace ruze::content
