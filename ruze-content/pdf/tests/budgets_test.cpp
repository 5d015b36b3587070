// Small files that ask for unbounded work: each is read within the document's budgets.

#include <gmock/gmock.h>

#include <algorithm>
#include <optional>
#include <string>

#include "ruze-content/pdf/decoders.h"
#include "ruze-content/pdf/filters.h"
#include "ruze-content/pdf/font.h"
#include "ruze-content/pdf/interpreter.h"
#include "ruze-content/pdf/pdf.h"
#include "ruze-content/pdf/scan.h"
#include "ruze-content/pdf/tests/pdf_file.h"
#include "ruze-content/tests/deflate.h"
#include "ruze-content/tests/peak.h"
#include "tests/support/expect.h"

namespace ruze::content::pdf {
namespace {

using test::deflate_zlib;
using test::ok;
using test::pdf_file;
using test::stream;

const std::string CATALOG = "<< /Type /Catalog /Pages 2 0 R >>";
const std::string HELLO_PAGE = "<< /Type /Page /Contents 4 0 R >>";
const std::string HELLO = stream("", "BT (Hello) Tj ET");

// An object stream whose members all stand for one huge array, and a page tree that asks for each.
std::string shared_members_file() {
  constexpr int MEMBERS = 200'000, HUGE_ELEMENTS = 200'000, KIDS = 9, FIRST_MEMBER = 10;
  std::string huge = "[", kids = "[3 0 R";
  for (int i = 0; i < HUGE_ELEMENTS; ++i) huge += "0 ";
  huge += "]\n";
  std::string offsets = fmt::format("{} {} ", KIDS, huge.size());
  for (int number = FIRST_MEMBER; number < FIRST_MEMBER + MEMBERS - 1; ++number) {
    offsets += fmt::format("{} 0 ", number);
    kids += fmt::format(" {} 0 R", number);
  }
  offsets += "\n";
  kids += "]";
  const std::string members = offsets + huge + kids;
  return pdf_file({
      CATALOG,
      fmt::format("<< /Type /Pages /Kids {} 0 R >>", KIDS),
      HELLO_PAGE,
      HELLO,
      stream(fmt::format("/Type /ObjStm /N {} /First {} /Filter /FlateDecode", MEMBERS,
                         offsets.size()),
             deflate_zlib(members)),
  });
}

TEST(PdfBudgets, ObjectStreamMembersThatShareOneHugeObject) {
  EXPECT_EQ(ok(extract_pdf_text(shared_members_file(), MAX_TEXT_SIZE, StopFlag())), "Hello\n");
}

TEST(PdfBudgets, DecodedStreamsOfAFile) {
  const std::string zeros = deflate_zlib(std::string(MAX_DECODED_SIZE, '\0'));
  const std::string bytes = pdf_file({stream("/Filter /FlateDecode", zeros), HELLO});
  PdfDocument document(bytes, StopFlag());
  scan_objects(document);
  // A gibibyte in all, and then not even a small stream.
  for (int i = 0; i < 16; ++i) {
    const std::optional<Decoded> decoded = decode_stream(document, document.object(1));
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->bytes.size(), MAX_DECODED_SIZE);
  }
  EXPECT_FALSE(decode_stream(document, document.object(1)));
  EXPECT_FALSE(decode_stream(document, document.object(2)));
}

TEST(PdfBudgets, TextThatACharacterMapMultiplies) {
  // Code 01 stands for twenty thousand letters, and the page shows it a hundred thousand times.
  std::string letters = "<";
  for (int i = 0; i < 20'000; ++i) letters += "0078";
  const std::string cmap = "begincmap 1 beginbfchar <01> " + letters + "> endbfchar endcmap";
  const std::string bytes = pdf_file({
      "<< /Font << /F1 2 0 R >> >>",
      "<< /Type /Font /Subtype /Type1 /ToUnicode 3 0 R >>",
      stream("", cmap),
  });
  std::string codes;
  for (int i = 0; i < 100'000; ++i) codes += "01";
  const std::string content = "BT /F1 12 Tf <" + codes + "> Tj ET";

  PdfDocument document(bytes, StopFlag());
  scan_objects(document);
  FontCache fonts(document);
  TextOutput output(1000);
  ContentInterpreter(document, fonts, output).run_content_stream(content, document.object(1));
  EXPECT_EQ(output.text(), std::string(1000, 'x'));

  // Spaces at the end, which are counted rather than written, fill the text all the same.
  std::string spaces_map = "begincmap 1 beginbfchar <01> <";
  for (int i = 0; i < 20'000; ++i) spaces_map += "0020";
  spaces_map += "> endbfchar endcmap";
  const std::string spaces_bytes = pdf_file({
      "<< /Font << /F1 2 0 R >> >>",
      "<< /Type /Font /Subtype /Type1 /ToUnicode 3 0 R >>",
      stream("", spaces_map),
  });
  PdfDocument spaces_document(spaces_bytes, StopFlag());
  scan_objects(spaces_document);
  FontCache spaces_fonts(spaces_document);
  TextOutput spaces(1000);
  ContentInterpreter(spaces_document, spaces_fonts, spaces)
      .run_content_stream("BT /F1 12 Tf (a) Tj <01> Tj (b) Tj ET", spaces_document.object(1));
  EXPECT_EQ(spaces.text(), "a" + std::string(999, ' '));
}

TEST(PdfBudgets, WidthsOfACompositeFont) {
  // The descendant's default width is 7; every width that the groups list is 1.
  const auto ones = [](int count) {
    std::string widths = "[";
    for (int i = 0; i < count; ++i) widths += "1 ";
    return widths + "]";
  };
  const struct {
    const char* what;
    std::string groups;
  } cases[] = {
      {"one long array", "0 " + ones(300'000)},
      {"a range, then an array", "0 65534 1 65535 [1 1 1]"},
      {"an array, then a range", "0 " + ones(65'535) + " 65535 65600 1"},
  };
  for (const auto& [what, groups] : cases) {
    const std::string bytes = pdf_file({
        "<< /Type /Font /Subtype /Type0 /DescendantFonts [2 0 R] >>",
        fmt::format("<< /DW 7 /W [{}] >>", groups),
    });
    PdfDocument document(bytes, StopFlag());
    scan_objects(document);
    const PdfObject& dictionary = document.object(1);
    ASSERT_FALSE(document.object(2)["W"].elements().empty());  // parsed before the font is made
    std::optional<PdfFont> font;
    const int64_t peak = test::peak_memory_of([&] { font.emplace(document, dictionary); });
    const auto width = [&](uint32_t cid) { return font->width(Code{.size = 4, .value = cid}); };
    EXPECT_EQ(width(0), 1) << what;
    EXPECT_EQ(width(MAX_CID_WIDTHS - 1), 1) << what;
    EXPECT_EQ(width(MAX_CID_WIDTHS), 7) << what;  // the first that has no room
    EXPECT_LE(peak, MAX_CID_WIDTHS * static_cast<int64_t>(MAP_NODE_SIZE)) << what;
  }
}

// Ten thousand objects, each an array of a hundred long names: a hundred megabytes once parsed.
std::string objects_of_long_names() {
  std::string names = "[";
  for (int i = 0; i < 100; ++i) names += "/abcdefghijklmnopqrstuvwxyz ";
  return pdf_file(std::vector<std::string>(10'000, names + "]"));
}

TEST(PdfBudgets, ObjectsBeyondTheMemoryAreLeftOut) {
  const std::string bytes = objects_of_long_names();
  PdfDocument document(bytes, StopFlag(), 4 * MIB);
  scan_objects(document);
  ASSERT_EQ(document.object_count(), 10'000U);
  EXPECT_EQ(document.object(1).elements().size(), 100U);
  for (uint32_t number = 2; number <= 10'000; ++number) document.object(number);
  EXPECT_TRUE(document.object(10'000).elements().empty());
  EXPECT_LT(document.memory().left(), 16 * 1024U);

  // The table itself has no room for the last of them.
  PdfDocument small(bytes, StopFlag(), 256 * 1024);
  scan_objects(small);
  EXPECT_GT(small.object_count(), 100U);
  EXPECT_LT(small.object_count(), 10'000U);
  EXPECT_TRUE(small.has(1));
  EXPECT_FALSE(small.has(10'000));
}

TEST(PdfBudgets, DecodedStreamsAreCutToWhatTheMemoryHolds) {
  const std::string bytes =
      pdf_file({stream("/Filter /FlateDecode", deflate_zlib(std::string(8 * MIB, 'x')))});
  PdfDocument document(bytes, StopFlag(), 4 * MIB);
  scan_objects(document);
  const PdfObject& object = document.object(1);
  const size_t left = document.memory().left();
  const std::optional<Decoded> decoded = decode_stream(document, object);
  ASSERT_TRUE(decoded);
  EXPECT_GT(decoded->bytes.size(), MIB);
  EXPECT_LE(decoded->bytes.size(), 2 * MIB);
  EXPECT_EQ(document.memory().left() + decoded->bytes.size(), left);
}

TEST(PdfBudgets, FormsThatDrawThemselvesAreDecodedOnceAndCountedAtEachLevel) {
  // A megabyte of blanks comes first, so that a form cut short draws nothing.
  const std::string form = std::string(MIB, ' ') + "/X Do BT (a) Tj ET";
  const std::string bytes = pdf_file({
      "<< /XObject << /X 2 0 R >> >>",
      stream("/Type /XObject /Subtype /Form /Resources 1 0 R", form),
  });
  struct Case {
    size_t memory;
    uint64_t reads_left;  // of the form, in the document's total of decoded bytes
    int levels;
  };
  // The content and as much again for the strings it may copy fit once, not twice; each level
  // reads the form again, and counts it again.
  for (const auto& [memory, reads_left, levels] : {
           Case{5 * MIB + MIB / 2, 100, MAX_FORM_DEPTH},
           Case{5 * MIB + MIB / 2, 3, 3},
           Case{2 * MIB, 100, 0},
       }) {
    PdfDocument document(bytes, StopFlag(), memory);
    scan_objects(document);
    ASSERT_TRUE(document.count_decoded(MAX_DECODED_TOTAL - reads_left * form.size()));
    const PdfObject& resources = document.object(1);
    const size_t left = document.memory().left();
    FontCache fonts(document);
    TextOutput output(MAX_TEXT_SIZE);
    ContentInterpreter(document, fonts, output).run_content_stream("/X Do", resources);
    EXPECT_EQ(std::ranges::count(output.text(), 'a'), levels) << memory << " " << reads_left;
    EXPECT_EQ(document.memory().left(), left);
  }
}

TEST(PdfBudgets, OperandsBeyondTheMemoryAreDropped) {
  std::string content = "BT [";
  for (int i = 0; i < 200'000; ++i) content += "0 ";
  content += "] TJ (after) Tj ET";
  const std::string bytes = pdf_file({"null"});
  PdfDocument document(bytes, StopFlag(), MIB);
  const size_t left = document.memory().left();
  FontCache fonts(document);
  TextOutput output(MAX_TEXT_SIZE);
  ContentInterpreter(document, fonts, output).run_content_stream(content, null_object());
  EXPECT_EQ(output.text(), "after");
  EXPECT_EQ(document.memory().left(), left);
}

TEST(PdfBudgets, StoppedDocumentsReadNoFurther) {
  const std::string members = "5 0 << /Type /Page >>";
  const std::string bytes = pdf_file({
      CATALOG,
      "<< /Type /Pages /Kids [3 0 R] >>",
      HELLO_PAGE,
      HELLO,
      stream("/Type /ObjStm /N 1 /First 4", members),
  });
  StopFlag stop;
  PdfDocument document(bytes, stop);
  scan_objects(document);
  ASSERT_EQ(document.object_count(), 5U);
  stop.request();
  EXPECT_THAT(read_trailers(document).root.as<Reference>(), testing::IsNull());
  unpack_object_streams(document);
  EXPECT_EQ(document.object_count(), 5U);
  EXPECT_FALSE(decode_stream(document, document.object(4)));
  EXPECT_EQ(test::error_of(extract_pdf_text(bytes, MAX_TEXT_SIZE, stop)), "pdf: timeout");
}

// A page that shows the codes 1 and 2 of a font whose character map gives code 1 a destination of
// `destination_size` bytes, and code 2 the letter B.
std::string huge_destination_file(bool as_range, size_t destination_size) {
  const std::string destination = "(" + std::string(destination_size, 'A') + ")";
  const std::string mappings = as_range
                                   ? "1 beginbfrange <0001> <0001> " + destination + " endbfrange"
                                   : "1 beginbfchar <0001> " + destination + " endbfchar";
  const std::string cmap = mappings + " 1 beginbfchar <0002> <0042> endbfchar";
  return pdf_file({
      CATALOG,
      "<< /Type /Pages /Kids [3 0 R] >>",
      "<< /Type /Page /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
      stream("", "BT /F1 12 Tf <00010002> Tj ET"),
      "<< /Type /Font /Subtype /Type0 /ToUnicode 6 0 R >>",
      stream("/Filter /FlateDecode", deflate_zlib(cmap)),
  });
}

TEST(PdfBudgets, ACharacterMapDestinationTooLongForAnyText) {
  // Its decoding would be written beside the string, and then into the map.
  for (const bool as_range : {false, true}) {
    // Odd, so read as Latin-1; even, as UTF-16.
    for (const size_t size : {40 * MIB + 1, 40 * MIB}) {
      const std::string bytes = huge_destination_file(as_range, size);
      std::string text;
      const int64_t peak = test::peak_memory_of(
          [&] { text = ok(extract_pdf_text(bytes, MAX_TEXT_SIZE, StopFlag())); });
      EXPECT_EQ(text, "B\n") << as_range << size;
      EXPECT_LE(peak, static_cast<int64_t>(DOCUMENT_MEMORY)) << as_range << size;
    }
  }
}

TEST(PdfBudgets, ThePartsOfAPageHoldWhatTheyTake) {
  // One part as large as a decoded stream may be, named again and again, with a small one between:
  // not joined, each is read at once, the large one decoded again only after the other.
  const std::string part = deflate_zlib("BT (a) Tj ET" + std::string(MAX_DECODED_SIZE - 12, ' '));
  const std::string bytes = pdf_file({
      CATALOG,
      "<< /Type /Pages /Kids [3 0 R] >>",
      "<< /Type /Page /Contents [4 0 R 4 0 R 4 0 R 5 0 R 4 0 R] >>",
      stream("/Filter /FlateDecode", part),
      stream("", "BT (b) Tj ET"),
  });
  std::string text;
  const int64_t peak =
      test::peak_memory_of([&] { text = ok(extract_pdf_text(bytes, MAX_TEXT_SIZE, StopFlag())); });
  EXPECT_EQ(text, "aaaba\n");
  // The part, the joined content and the stream being decoded, each once.
  EXPECT_LE(peak, static_cast<int64_t>(3 * MAX_DECODED_SIZE + 8 * MIB));
}

TEST(PdfBudgets, TheLexerLetsAHugeStringGo) {
  const std::string content =
      "(" + std::string(16 * MIB, 'a') + ") <" + std::string(16 * MIB, '6') + "> 1";
  const auto account = std::make_shared<AllocationAccount>(SIZE_MAX / 2);
  const StopFlag stop;
  (void)charged_to(account, [&]() -> Result<std::string> {
    Lexer lexer(content, stop);
    EXPECT_EQ(lexer.next_token().bytes.size(), 16 * MIB);
    EXPECT_EQ(lexer.next_token().bytes.size(), 8 * MIB);
    EXPECT_EQ(lexer.next_token().integer, 1);
    EXPECT_LT(account->held(), static_cast<int64_t>(MIB));
    return {};
  });
  // Made once at its size, not grown to it.
  EXPECT_LT(account->peak(), static_cast<int64_t>(17 * MIB));
}

}  // namespace
}  // namespace ruze::content::pdf
