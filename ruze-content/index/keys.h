// Documents are known by their key, the lower-cased path, in content.db and in every map of the
// indexer. Any thread.
#pragma once

#include <functional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>

#include "ruze-base/unicode.h"

namespace ruze::content::indexer {

using KeySet = std::unordered_set<std::string>;

inline std::string path_key(std::string_view path) { return to_lower(path); }

// Files and folders, with all that lies below them.
class PrefixSet {
 public:
  explicit PrefixSet(std::span<const std::string> paths);

  // Whether the key is one of the paths or lies below one: c:\docs has c:\docs\a.pdf under it, but
  // not c:\docsold\a.pdf.
  bool is_under(std::string_view key) const;

 private:
  // A key is cut at each length and looked up, so thousands of removed files cost little more per
  // key than one.
  std::set<std::string, std::less<>> prefixes_;
  std::set<size_t> lengths_;
};

}  // namespace ruze::content::indexer
