// Workbooks whose few bytes name far more text than any document may give.

#include <gmock/gmock.h>

#include <string>

#include "ruze-content/extract.h"
#include "ruze-content/extract/limits.h"
#include "ruze-content/extract/workbook.h"
#include "ruze-content/tests/deflate.h"
#include "tests/support/expect.h"

namespace ruze::content::office {
namespace {

using test::ok;

std::string shared_strings(const std::string& text) {
  return "<sst><si><t>" + text + "</t></si><si><t>Liepynė</t></si></sst>";
}

std::string repeated(std::string_view part, size_t count) {
  std::string parts;
  for (size_t i = 0; i < count; ++i) parts += part;
  return parts;
}

TEST(Workbook, StopsInsideASheetOnceTheTextIsFull) {
  MemoryBudget memory(DOCUMENT_MEMORY);
  SharedStrings shared = read_shared_strings(shared_strings(std::string(MIB, 'a')), memory);
  const std::string row = "<row>" + repeated(R"(<c t="s"><v>0</v></c>)", 100) + "</row>";
  std::string out;
  append_sheet("<worksheet><sheetData>" + row + "</sheetData></worksheet>", shared, out);
  EXPECT_GE(out.size(), MAX_TEXT_SIZE);
  EXPECT_LT(out.size(), MAX_TEXT_SIZE + MIB + 1);
}

TEST(Workbook, OfBlankCellsEnds) {
  // Each row would take a megabyte of blanks and give them back at its end, two hundred thousand
  // times over.
  const std::string rows = repeated(R"(<row><c t="s"><v>0</v></c></row>)", 200'000);
  const std::string workbook = test::zip_archive({
      {"xl/sharedStrings.xml", shared_strings(std::string(MIB, ' '))},
      {"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + rows + "</sheetData></worksheet>"},
  });
  EXPECT_EQ(ok(extract_from_bytes(DocKind::Xlsx, workbook, StopFlag())), "");
}

}  // namespace
}  // namespace ruze::content::office
