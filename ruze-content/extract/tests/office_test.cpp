// Office and OpenDocument archives made for each rule: which parts are read, in which order, and
// what their elements give.

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "ruze-base/utf.h"
#include "ruze-content/extract.h"
#include "ruze-content/extract/encoding.h"
#include "ruze-content/tests/deflate.h"
#include "tests/support/expect.h"

namespace ruze::content::office {
namespace {

using test::ZipMember;

Result<std::string> extract(DocKind kind, const std::vector<ZipMember>& members) {
  return extract_from_bytes(kind, test::zip_archive(members), StopFlag());
}

std::string paragraph(std::string_view text) {
  return fmt::format("<w:p><w:r><w:t>{}</w:t></w:r></w:p>", text);
}

std::string word_part(std::string_view body) {
  return fmt::format("<w:document><w:body>{}</w:body></w:document>", body);
}

std::string slide(std::string_view text) {
  return fmt::format("<p:sld><a:p><a:r><a:t>{}</a:t></a:r></a:p></p:sld>", text);
}

std::string sheet(std::string_view rows) {
  return fmt::format("<worksheet><sheetData>{}</sheetData></worksheet>", rows);
}

std::string odf_content(std::string_view text) {
  return fmt::format(
      "<office:document-content><office:body><office:text>{}</office:text>"
      "</office:body></office:document-content>",
      text);
}

// A part as some programs store it: UTF-16 of either byte order, behind its byte-order mark.
std::string utf16_part(std::string_view text, text::ByteOrder order) {
  const bool big = order == text::ByteOrder::Big;
  std::string bytes = big ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unit : to_utf16(text)) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes += big ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

struct Case {
  const char* what;
  DocKind kind;
  std::vector<ZipMember> members;
  std::string expected;  // the text, or the error
};

const Case CASES[] = {
    {"runs of one paragraph",
     DocKind::Docx,
     {{"word/document.xml", word_part("<w:p><w:r><w:t>Hello</w:t></w:r><w:r><w:t>world</w:t>"
                                      "</w:r></w:p>")}},
     "Helloworld\n"},
    {"a main part of another name",
     DocKind::Docx,
     {{"word/styles.xml", "<w:t>no</w:t>"}, {"word/document2.xml", word_part(paragraph("yes"))}},
     "yes\n"},
    {"no main part", DocKind::Docx, {{"word/styles.xml", ""}}, "docx: word/document.xml missing"},
    {"headers, footers and notes in order",
     DocKind::Docx,
     {{"word/comments.xml", paragraph("comment")},
      {"word/footer1.xml", paragraph("footer1")},
      {"word/header.xml", paragraph("header")},
      {"word/header10.xml", paragraph("header10")},
      {"word/header2.xml", paragraph("header2")},
      {"word/footnotes.xml", paragraph("footnote")},
      {"word/header1.xml", paragraph("header1")},
      {"word/document.xml", word_part(paragraph("body"))}},
     "body\nheader1\nheader2\nheader10\nheader\nfooter1\nfootnote\ncomment\n"},
    {"deleted text, field codes and tabs",
     DocKind::Docx,
     {{"word/document.xml",
       word_part("<w:p><w:pPr><w:tabs><w:tab w:val='left' w:pos='720'/></w:tabs></w:pPr>"
                 "<w:r><w:t>a</w:t><w:tab/><w:delText>gone</w:delText><w:instrText>PAGE"
                 "</w:instrText><w:t>b</w:t></w:r></w:p>")}},
     "a\tb\n"},
    {"a table",
     DocKind::Docx,
     {{"word/document.xml",
       word_part("<w:tbl><w:tr><w:tc>" + paragraph("a") + paragraph("b") + "</w:tc><w:tc>" +
                 paragraph("c") + "</w:tc></w:tr></w:tbl>")}},
     "a b\tc\n"},
    {"a main part in UTF-16",
     DocKind::Docx,
     {{"word/document.xml",
       utf16_part(word_part(paragraph("Ąžuolų medus 😀")), text::ByteOrder::Little)}},
     "Ąžuolų medus 😀\n"},
    {"a type declaration of its own, whose entity holds markup",
     DocKind::Docx,
     {{"word/document.xml", "<!DOCTYPE w:document [<!ENTITY e \"1>2<w:t>leak</w:t>\">]>" +
                                word_part(paragraph("body"))}},
     "body\n"},
    {"an encrypted header",
     DocKind::Docx,
     {{"word/document.xml", word_part(paragraph("body"))},
      {"word/header1.xml", paragraph("header"), true, true}},
     "body\n"},
    {"slides, then notes",
     DocKind::Pptx,
     {{"ppt/notesSlides/notesSlide2.xml", slide("note2")},
      {"ppt/slides/slide10.xml", slide("s10")},
      {"ppt/slides/slide2.xml", slide("s2")},
      {"ppt/slides/slide1.xml", slide("s1")},
      {"ppt/slides/_rels/slide1.xml.rels", slide("rels")}},
     "s1\ns2\ns10\nnote2\n"},
    {"notes without slides",
     DocKind::Pptx,
     {{"ppt/notesSlides/notesSlide1.xml", slide("note")}},
     "pptx: no slides"},
    {"cells of each type",
     DocKind::Xlsx,
     {{"xl/sharedStrings.xml",
       "<sst><si><t>zero</t></si><si/><si><r><t>two</t></r><rPh><t>ni</t></rPh></si></sst>"},
      {"xl/worksheets/sheet1.xml",
       sheet(R"(<row><c t="s"><v>2</v></c><c t="s"><v>99</v></c><c t="b"><v>0</v></c>)"
             R"(<c t="b"><v>1</v></c><c t="str"><f>A1</f><v>cached</v></c></row>)"
             R"(<row><c><v> 1 </v></c><c/><c><v>3</v></c>)"
             R"(<c t="inlineStr"><is><t>  lead</t><rPh><t>x</t></rPh></is></c></row>)")}},
     "two\tFALSE\tTRUE\tcached\n1\t3\t  lead\n"},
    {"sheets in order, one of them unreadable",
     DocKind::Xlsx,
     {{"xl/worksheets/sheet2.xml", sheet("<row><c><v>2</v></c></row>")},
      {"xl/worksheets/sheet3.xml", sheet("<row><c><v>3</v></c></row>"), true, true},
      {"xl/worksheets/sheet1.xml", sheet("<row><c><v>1</v></c></row>")}},
     "1\n2\n"},
    {"shared strings and a sheet in UTF-16",
     DocKind::Xlsx,
     {{"xl/sharedStrings.xml",
       utf16_part("<sst><si><t>medus</t></si></sst>", text::ByteOrder::Big)},
      {"xl/worksheets/sheet1.xml",
       utf16_part(sheet(R"(<row><c t="s"><v>0</v></c><c><v>7</v></c></row>)"),
                  text::ByteOrder::Little)}},
     "medus\t7\n"},
    {"no sheets", DocKind::Xlsx, {{"xl/workbook.xml", ""}}, "xlsx: no worksheets"},
    {"spaces, lines and tracked changes",
     DocKind::OpenDocument,
     {{"content.xml",
       odf_content("<text:p>a<text:s text:c='3'/>b<text:s/>c<text:s text:c='0'/>d"
                   "<text:line-break/>e<text:s text:c='1000'/>f</text:p>"
                   "<text:tracked-changes><text:p>old</text:p></text:tracked-changes>")}},
     "a   b cd\ne" + std::string(64, ' ') + "f\n"},
    {"content in UTF-16",
     DocKind::OpenDocument,
     {{"content.xml", utf16_part(odf_content("<text:p>Šiąnakt</text:p>"), text::ByteOrder::Big)}},
     "Šiąnakt\n"},
    {"no content", DocKind::OpenDocument, {{"styles.xml", ""}}, "zip: no entry content.xml"},
};

TEST(OfficeDocuments, GiveTheTextOfTheirParts) {
  for (const Case& c : CASES) {
    const Result<std::string> text = extract(c.kind, c.members);
    EXPECT_EQ(text ? *text : text.error().full(), c.expected) << c.what;
  }
}

TEST(OfficeDocuments, OfOpenDocumentTextsIncludeHeaders) {
  const std::string styles =
      "<office:document-styles><office:master-styles><style:master-page><style:header>"
      "<text:p>Header</text:p></style:header></style:master-page></office:master-styles>"
      "</office:document-styles>";
  for (const auto& [type, expected] :
       {std::pair{"application/vnd.oasis.opendocument.text", "Body\nHeader\n"},
        std::pair{"application/vnd.oasis.opendocument.spreadsheet", "Body\n"}}) {
    const std::vector<ZipMember> members = {
        {"mimetype", type, false},
        {"content.xml", odf_content("<text:p>Body</text:p>")},
        {"styles.xml", styles},
    };
    EXPECT_EQ(test::ok(extract(DocKind::OpenDocument, members)), expected) << type;
  }
}

}  // namespace
}  // namespace ruze::content::office
