// Documents are known by their key in content.db and in every map of the indexer. Any thread.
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

// The path lower-cased where its folder ignores letter case, as every ordinary folder of Windows
// does, so that any spelling of it finds the one document; where letter case tells two files apart,
// the path as it is.
std::string path_key(std::string_view path);

// Files and folders, with all that lies below them.
class PrefixSet {
 public:
  enum class Match {
    Keys,     // the keys of the paths and what lies below them
    AnyCase,  // also in any other letter case, as keys of a folder that ignored it were made
  };

  PrefixSet(std::span<const std::string> paths, Match match);

  // Whether the key is one of the paths or lies below one: c:\docs has c:\docs\a.pdf under it, but
  // not c:\docsold\a.pdf.
  bool is_under(std::string_view key) const;

 private:
  // A key is cut at each length and looked up, so thousands of removed files cost little more per
  // key than one.
  std::set<std::string, std::less<>> prefixes_;
  std::set<size_t> lengths_;
  Match match_;
};

}  // namespace ruze::content::indexer
