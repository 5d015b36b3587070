// What every reader promises of its text, checked after each fuzz input.
#pragma once

#include <cstdlib>
#include <string>

#include "ruze-base/utf.h"
#include "ruze-content/extract/limits.h"

namespace ruze::content::fuzz {

inline void check_text(const std::string& text, size_t cap = MAX_TEXT_SIZE) {
  if (text.size() > cap || !is_valid_utf8(text)) std::abort();
}

}  // namespace ruze::content::fuzz
