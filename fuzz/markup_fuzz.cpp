// Any bytes as a plain-text, HTML and XML file.
#include <cstdint>

#include "fuzz/extracted_text.h"
#include "ruze-base/bytes.h"
#include "ruze-content/extract/encoding.h"
#include "ruze-content/extract/markup.h"
#include "ruze-content/extract/text.h"

// Decoding must turn any bytes into valid UTF-8 before the markup reader sees them; its text, as
// HTML and as XML, must then be valid and within the size cap.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ruze::content;
  const std::string decoded = text::decode_text(ruze::text_of({data, size}));
  if (!ruze::is_valid_utf8(decoded)) std::abort();
  for (const auto markup : {text::Markup::Html, text::Markup::Xml}) {
    fuzz::check_text(text::markup_to_text(decoded, markup));
  }
  return 0;
}
