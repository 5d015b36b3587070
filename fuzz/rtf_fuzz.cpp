// Any bytes as a Rich Text Format file.
#include <cstdint>

#include "fuzz/extracted_text.h"
#include "ruze-base/bytes.h"
#include "ruze-content/extract/rtf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ruze::content::fuzz::check_text(ruze::content::rtf::rtf_to_text(ruze::text_of({data, size})));
  return 0;
}
