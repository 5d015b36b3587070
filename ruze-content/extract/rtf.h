// The visible text of a Rich Text Format file. Any thread.
#pragma once

#include <string>
#include <string_view>

namespace ruze::content::rtf {

// At most 8 MiB. Never fails: malformed input gives whatever text it has.
std::string rtf_to_text(std::string_view bytes);

}  // namespace ruze::content::rtf
