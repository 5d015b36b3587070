#include "ruze-content/index/keys.h"

namespace ruze::content::indexer {
namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

std::string prefix_key(std::string_view path) {
  std::string key = path_key(path);
  while (key.size() > 1 && is_separator(key.back())) key.pop_back();
  return key;
}

bool is_name_boundary(std::string_view key, size_t at) {
  return at == key.size() || is_separator(key[at]) || (at > 0 && is_separator(key[at - 1]));
}

}  // namespace

PrefixSet::PrefixSet(std::span<const std::string> paths) {
  for (const std::string& path : paths) {
    std::string prefix = prefix_key(path);
    lengths_.insert(prefix.size());
    prefixes_.insert(std::move(prefix));
  }
}

bool PrefixSet::is_under(std::string_view key) const {
  for (const size_t length : lengths_) {
    if (length > key.size()) break;
    if (is_name_boundary(key, length) && prefixes_.contains(key.substr(0, length))) return true;
  }
  return false;
}

}  // namespace ruze::content::indexer
