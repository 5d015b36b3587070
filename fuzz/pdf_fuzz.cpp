// Any bytes as a PDF file, read on the fuzzer's own thread with a small text cap, under the
// document's memory ceiling.
#include <cstdint>

#include "fuzz/extracted_text.h"
#include "ruze-base/bytes.h"
#include "ruze-content/pdf/pdf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ruze::content;
  constexpr size_t TEXT_CAP = 64 * 1024;
  const auto text = fuzz::within_document_ceiling(size, [&] {
    return pdf::extract_pdf_text(ruze::text_of({data, size}), TEXT_CAP, ruze::StopFlag());
  });
  fuzz::check_outcome(text, TEXT_CAP);
  return 0;
}
