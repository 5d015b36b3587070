// Tables of documents that would outgrow the memory of one document: what does not fit is left out.

#include <gmock/gmock.h>

#include <string>

#include "fmt/format.h"
#include "ruze-content/extract/budget.h"
#include "ruze-content/extract/markup.h"
#include "ruze-content/extract/rtf.h"
#include "ruze-content/extract/workbook.h"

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

}  // namespace
}  // namespace ruze::content
