// Which files are offered to the content index. Plain values.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings/settings.h"

namespace ruze::app {

// The content folders and the shares marked for content, each once and ending in a backslash. None
// while content search is off.
std::vector<std::string> content_roots(const Settings& settings);

struct ContentConfig {
  std::vector<std::string> roots;    // lower-cased
  std::set<std::string> extensions;  // lower-cased

  static ContentConfig from(const Settings& settings);

  bool is_under_root(std::string_view path) const;
  // Whether the folder is a root, lies under one, or holds one.
  bool touches_root(std::string_view folder) const;
  // Whether the name's extension is listed, and is one that text can be extracted from.
  bool content_extension_allowed(std::string_view name) const;
};

}  // namespace ruze::app
