// Any bytes as a ZIP archive, read by every Office and OpenDocument reader in turn.
#include <cstdint>

#include "fuzz/extracted_text.h"
#include "ruze-base/bytes.h"
#include "ruze-content/extract.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ruze::content;
  const std::string bytes(ruze::text_of({data, size}));
  for (const DocKind kind : {DocKind::Docx, DocKind::Pptx, DocKind::Xlsx, DocKind::OpenDocument}) {
    fuzz::check_outcome(office::extract_from_bytes(kind, bytes, ruze::StopFlag()));
  }
  return 0;
}
