// Small PDF files, each made for one rule of the reader: where lines and spaces go, which objects
// and pages count, what the filters and the fonts give.

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "ruze-content/extract/limits.h"
#include "ruze-content/pdf/pdf.h"
#include "ruze-content/pdf/tests/pdf_file.h"
#include "ruze-content/tests/deflate.h"

namespace ruze::content::pdf {
namespace {

using test::pdf_file;
using test::stream;

const std::string CATALOG = "<< /Type /Catalog /Pages 2 0 R >>";
const std::string PAGES = "<< /Type /Pages /Kids [3 0 R] >>";

// Objects 1 to 4 are the catalog, the page tree, the page and its content; `more` follow from 5 on,
// where the page's resources find font F1.
std::string page_file(std::string_view content, std::vector<std::string> more = {},
                      std::string_view content_entries = "") {
  std::vector<std::string> objects = {
      CATALOG, PAGES,
      "<< /Type /Page /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> /XObject << /X 6 0 R >> "
      ">> >>",
      stream(content_entries, content)};
  for (std::string& object : more) objects.push_back(std::move(object));
  return pdf_file(objects);
}

std::string repeated(std::string_view text, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

std::string hex(std::string_view bytes) {
  std::string out;
  for (const char byte : bytes) out += fmt::format("{:02X}", static_cast<uint8_t>(byte));
  return out;
}

std::string text_of(const std::string& file) {
  const Result<std::string> text = extract_pdf_text(file, MAX_TEXT_SIZE, StopFlag());
  return text ? *text : "error: " + text.error().full();
}

struct Case {
  const char* what;
  std::string file;
  std::string expected;
};

std::vector<Case> placement_cases() {
  return {
      {"lines", page_file("BT /F1 12 Tf 0 0 Td (Hello) Tj 0 -14 Td (World) Tj ET"),
       "Hello\nWorld\n"},
      {"a small step back", page_file("BT /F1 12 Tf 0 0 Td (Hello) Tj 0 -3 Td (World) Tj ET"),
       "Hello World\n"},
      {"a gap of two units", page_file("BT 1 0 0 1 0 0 Tm (ab) Tj 1 0 0 1 14 0 Tm (cd) Tj ET"),
       "ab cd\n"},
      {"a gap of one unit", page_file("BT 1 0 0 1 0 0 Tm (ab) Tj 1 0 0 1 13 0 Tm (cd) Tj ET"),
       "abcd\n"},
      {"adjustments", page_file("BT [(Hel) -300 (lo)] TJ [(Hel) -100 (lo)] TJ ET"),
       "Hel loHello\n"},
      {"a scaled text matrix",
       page_file("BT /F1 6 Tf 2 0 0 2 0 0 Tm (ab) Tj 2 0 0 2 14 0 Tm (cd) Tj ET"), "ab cd\n"},
      {"a form",
       page_file("BT (page) Tj ET /X Do",
                 {"<< >>", stream("/Type /XObject /Subtype /Form /Matrix [1 0 0 1 0 -100]",
                                  "BT (form) Tj ET")}),
       "page\nform\n"},
      {"a form that draws itself",
       page_file("/X Do", {"<< >>", stream("/Subtype /Form /Resources << /XObject << /X 6 0 R >> "
                                           ">>",
                                           "BT (x) Tj ET /X Do")}),
       "xxxxxxxx\n"},
      {"an inline image", page_file("BI /W 1 ID xEIx EI\nBT (after) Tj ET"), "after\n"},
  };
}

std::vector<Case> structure_cases() {
  return {
      {"a redefined object",
       page_file("BT (old) Tj ET") + "4 0 obj " + stream("", "BT (new) Tj ET") + " endobj",
       "new\n"},
      {"a header after a letter",
       pdf_file({CATALOG, PAGES}) + "x3 0 obj << /Type /Page /Contents 4 0 R >> endobj 4 0 obj " +
           stream("", "BT (x) Tj ET") + " endobj",
       "x\n"},
      {"no object", "0 obj 12 0obj 1 1234567 obj\n", "error: pdf: no objects found"},
      {"Encrypt null", pdf_file({CATALOG}) + "trailer << /Encrypt null >>", "error: encrypted"},
      {"a catalog that no trailer names",
       "1 0 obj " + CATALOG + " endobj 2 0 obj " + PAGES +
           " endobj 3 0 obj << /Contents 4 0 R >> endobj 4 0 obj " + stream("", "BT (c) Tj ET") +
           " endobj",
       "c\n"},
      {"kids that lead back",
       pdf_file({CATALOG, "<< /Type /Pages /Kids [3 0 R 2 0 R 3 0 R] >>",
                 "<< /Type /Page /Contents 4 0 R /Kids [2 0 R] >>", stream("", "BT (k) Tj ET")}),
       "k\n"},
      {"pages without a tree",
       pdf_file({"<< /Type /Catalog >>", "<< /Type /Page /Contents 4 0 R >>",
                 "<< /Type /Page /Contents 5 0 R >>", stream("", "BT (one) Tj ET"),
                 stream("", "BT (two) Tj ET")}),
       "one\ntwo\n"},
      {"content streams alone",
       pdf_file({stream("", "BT (first) Tj ET"), stream("/Subtype /Image", "BT (no) Tj ET"),
                 stream("", "no text"), stream("", "BT [(second)] TJ ET")}),
       "first\nsecond\n"},
      {"contents in parts",
       pdf_file({CATALOG, PAGES, "<< /Type /Page /Contents [4 0 R 5 0 R] >>",
                 stream("", "BT (a) T"), stream("", "j (b) Tj ET")}),
       "b\n"},
      {"a stream whose Length is wrong", page_file("BT (len) Tj ET", {}, "/Length 3"), "len\n"},
      {"an object stream",
       pdf_file({CATALOG, "<< /Kids [5 0 R] >>",
                 stream("/Type /ObjStm /N 1 /First 4", "5 0 << /Contents 4 0 R >>"),
                 stream("", "BT (member) Tj ET")}),
       "member\n"},
  };
}

std::vector<Case> filter_cases() {
  const std::string hello = "BT (Hello) Tj ET";
  const std::string zlib = test::deflate_zlib(hello);
  std::string long_content = hello;
  for (int line = 0; line < 500; ++line) long_content += fmt::format("\n% line {}", line * 7919);
  const std::string cut_off = test::deflate_zlib(long_content + " BT (World) Tj ET");
  // Rows of four bytes, each the difference to the row above, deflated and written in hexadecimal
  // nine times over.
  std::string rows;
  for (size_t at = 0; at < hello.size(); at += 4) {
    rows += '\x02';
    for (size_t i = at; i < at + 4; ++i)
      rows += static_cast<char>(hello[i] - (at > 0 ? hello[i - 4] : 0));
  }
  std::string long_chain_data = test::deflate_zlib(rows);
  for (int times = 0; times < 9; ++times) long_chain_data = hex(long_chain_data);
  return {
      {"hexadecimal", page_file("4254 28 48 6 929 546A 2045 54>", {}, "/Filter /AHx"), "Hi\n"},
      {"base-85", page_file("<~6<#'U880Lq<,*OE;u~>", {}, "/Filter [/A85]"), "Hi\n"},
      {"run length",
       page_file("\x09"
                 "BT (Hi) Tj\xFE \x01"
                 "ET\x80xx",
                 {}, "/Filter /RL"),
       "Hi\n"},
      {"deflate", page_file(zlib, {}, "/Filter /FlateDecode"), "Hello\n"},
      {"deflate with a damaged header", page_file("xx" + zlib.substr(2), {}, "/Filter /Fl"),
       "Hello\n"},
      {"deflate cut off", page_file(cut_off.substr(0, cut_off.size() / 2), {}, "/Filter /Fl"),
       "Hello\n"},
      {"an image filter", page_file(hello, {}, "/Filter [/AHx /DCTDecode]"), ""},
      {"a long chain, each filter with its parameters",
       page_file(long_chain_data, {},
                 "/Filter [" + repeated("/AHx ", 9) + "/Fl] /DecodeParms [" + repeated("null ", 9) +
                     "<< /Predictor 12 /Columns 4 >>]"),
       "Hello\n"},
      {"a chain that runs out of data",
       page_file("48", {}, "/Filter [" + repeated("/AHx ", 50) + "]"), ""},
      {"a chain that runs out of data before a filter that fails",
       page_file("48", {}, "/Filter [" + repeated("/AHx ", 50) + "/Fl]"), ""},
  };
}

std::vector<Case> font_cases() {
  const auto cmap_file = [](std::string_view font, std::string_view cmap, std::string_view shown) {
    return page_file(fmt::format("BT /F1 12 Tf {} Tj ET", shown),
                     {std::string(font), "<< >>", stream("", cmap)});
  };
  const std::string simple = "<< /Subtype /TrueType /ToUnicode 7 0 R >>";
  return {
      {"differences",
       page_file("BT /F1 12 Tf ( AB) Tj ET",
                 {"<< /Subtype /Type1 /Encoding << /Differences [32 /space 65 /A.sc /uni0042] >> "
                  ">>"}),
       " AB\n"},
      {"a symbol font", page_file("BT /F1 12 Tf (abc) Tj ET", {"<< /BaseFont /ABCDEF+SymbolMT >>"}),
       ""},
      {"a range",
       cmap_file(simple, "1 beginbfrange <0041> <0043> <0061> endbfrange", "<004100420043>"),
       "abc\n"},
      {"a range of an array",
       cmap_file(simple, "beginbfrange <01> <03> [<0078> <0079>] endbfrange", "<010203>"), "xy\n"},
      {"ligatures, tabs and returns",
       cmap_file(simple, "beginbfchar <01> <00660066> <02> /fi <03> <0009> <04> <000D> endbfchar",
                 "<01030204>"),
       "ff fi\n"},
      {"a code of many spaces, between words and at the ends of lines",
       page_file("BT /F1 12 Tf 14 TL (a) Tj <01> Tj (b) ' <01> Tj (c) Tj <01> Tj ET",
                 {"<< /Subtype /Type1 /ToUnicode 7 0 R >>", "<< >>",
                  stream("", "begincodespacerange <00> <FF> endcodespacerange beginbfchar <01> <" +
                                 repeated("0020", 3000) + "> endbfchar")}),
       "a\nb" + std::string(3000, ' ') + "c\n"},
      {"two code lengths",
       cmap_file(simple,
                 "begincodespacerange <00> <7F> <8000> <FFFF> endcodespacerange beginbfchar "
                 "<41> <0061> <8041> <0062> endbfchar",
                 "<418041>"),
       "ab\n"},
      {"glyph numbers without a map",
       page_file("BT /F1 12 Tf <00410042> Tj ET", {"<< /Subtype /Type0 /Encoding /Identity-H >>"}),
       ""},
      {"Unicode codes",
       page_file("BT /F1 12 Tf <00410042> Tj ET",
                 {"<< /Subtype /Type0 /Encoding /UniGB-UCS2-H >>"}),
       "AB\n"},
  };
}

TEST(PdfText, PlacesLinesAndSpaces) {
  for (const Case& c : placement_cases()) EXPECT_EQ(text_of(c.file), c.expected) << c.what;
}

TEST(PdfText, FindsObjectsAndPages) {
  for (const Case& c : structure_cases()) EXPECT_EQ(text_of(c.file), c.expected) << c.what;
}

TEST(PdfText, DecodesStreams) {
  for (const Case& c : filter_cases()) EXPECT_EQ(text_of(c.file), c.expected) << c.what;
}

TEST(PdfText, ReadsFonts) {
  for (const Case& c : font_cases()) EXPECT_EQ(text_of(c.file), c.expected) << c.what;
}

TEST(PdfText, StopsAtTheCapInsideACharacter) {
  const std::string file =
      page_file("BT /F1 12 Tf (\xC4\xC4) Tj ET",
                {"<< /ToUnicode 6 0 R >>", stream("", "beginbfchar <C4> <0105> endbfchar")});
  EXPECT_EQ(extract_pdf_text(file, 3, StopFlag()).value_or(""), "ą");
}

}  // namespace
}  // namespace ruze::content::pdf
