// Any bytes as a Rich Text Format file.
#include <cstdint>

#include "fuzz/extracted_text.h"
#include "ruze-base/bytes.h"
#include "ruze-content/extract.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ruze::content;
  const std::string bytes(ruze::text_of({data, size}));
  fuzz::check_outcome(office::extract_from_bytes(DocKind::Rtf, bytes, ruze::StopFlag()));
  return 0;
}
