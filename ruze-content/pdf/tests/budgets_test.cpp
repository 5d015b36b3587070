// Small files that ask for unbounded work: each is read within the document's budgets.

#include <gmock/gmock.h>

#include <string>

#include "ruze-content/pdf/decoders.h"
#include "ruze-content/pdf/filters.h"
#include "ruze-content/pdf/interpreter.h"
#include "ruze-content/pdf/pdf.h"
#include "ruze-content/pdf/scan.h"
#include "ruze-content/pdf/tests/pdf_file.h"
#include "ruze-content/tests/deflate.h"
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
  TextOutput output{.cap = 1000};
  ContentInterpreter(document, fonts, output).run_content_stream(content, document.object(1));
  EXPECT_EQ(output.text, std::string(1000, 'x'));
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

}  // namespace
}  // namespace ruze::content::pdf
