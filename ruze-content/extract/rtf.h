// The visible text of a Rich Text Format file. Any thread.
#pragma once

#include <string>
#include <string_view>

#include "ruze-content/extract/budget.h"

namespace ruze::content::rtf {

// At most 8 MiB. Never fails: malformed input gives whatever text it has.
std::string rtf_to_text(std::string_view bytes);
// The same with a font table that may hold `memory` bytes; the fonts beyond keep the document's
// code page.
std::string rtf_to_text(std::string_view bytes, size_t memory);

}  // namespace ruze::content::rtf
