// Any bytes as a PDF file, read on the fuzzer's own thread with a small text cap.
#include <cstdint>

#include "fuzz/extracted_text.h"
#include "ruze-base/bytes.h"
#include "ruze-content/pdf/pdf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t TEXT_CAP = 64 * 1024;
  const auto text =
      ruze::content::pdf::extract_pdf_text(ruze::text_of({data, size}), TEXT_CAP, ruze::StopFlag());
  if (text) ruze::content::fuzz::check_text(*text, TEXT_CAP);
  return 0;
}
