// Any bytes as every XML part of an Office or OpenDocument archive, stored, so that the part
// readers see them unchanged; the office fuzzer meets mostly broken compression instead.
#include <cstdint>

#include "fuzz/extracted_text.h"
#include "ruze-base/bytes.h"
#include "ruze-content/extract.h"
#include "ruze-content/tests/deflate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ruze::content;
  const std::string part(ruze::text_of({data, size}));
  std::vector<ruze::test::ZipMember> members = {
      {"mimetype", "application/vnd.oasis.opendocument.text", false}};
  for (const char* name :
       {"word/document.xml", "word/header1.xml", "word/footnotes.xml", "ppt/slides/slide1.xml",
        "ppt/notesSlides/notesSlide1.xml", "xl/sharedStrings.xml", "xl/worksheets/sheet1.xml",
        "content.xml", "styles.xml"}) {
    members.push_back({name, part, false});
  }
  const std::string archive = ruze::test::zip_archive(members);
  for (const DocKind kind : {DocKind::Docx, DocKind::Pptx, DocKind::Xlsx, DocKind::OpenDocument}) {
    const auto text = office::extract_from_bytes(kind, archive, ruze::StopFlag());
    if (!text) std::abort();  // every part is there and readable
    fuzz::check_text(*text);
  }
  return 0;
}
