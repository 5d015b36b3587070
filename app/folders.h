// Comparing folders by their paths, whatever the letter case. Any thread.
#pragma once

#include <string>
#include <string_view>

#include "ruze-base/unicode.h"

namespace ruze::app {

inline std::string with_backslash(std::string path) {
  if (!path.ends_with('\\')) path += '\\';
  return path;
}

// What the lower-cased path of everything inside the folder starts with.
inline std::string folder_prefix(std::string_view folder) {
  return with_backslash(to_lower(folder));
}

}  // namespace ruze::app
