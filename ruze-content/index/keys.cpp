#include "ruze-content/index/keys.h"

#include <unordered_map>

#include "ruze-base/guarded.h"
#include "ruze-platform/directory.h"
#include "ruze-platform/path.h"

namespace ruze::content::indexer {
namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// Asked once per folder and remembered, so that a document keeps its key in every map of the
// indexer even when its folder goes away meanwhile. A folder that is not there counts as one of
// Windows', and is asked again, since it may yet appear.
bool ignores_case(std::string_view folder) {
  constexpr size_t MAX_REMEMBERED = size_t{1} << 16;
  // Never destroyed: threads that nobody joins may still ask while the process ends.
  static auto& answers = *new Guarded<std::unordered_map<std::string, bool>>();
  std::string key(folder);
  if (const auto known = answers.lock(); known->contains(key)) return known->at(key);
  const Result<platform::Folder> found = platform::Folder::at(folder);
  const Result<bool> answer = found ? found->ignores_case() : Result<bool>(fail(found.error()));
  if (!answer) return true;
  const auto known = answers.lock();
  if (known->size() >= MAX_REMEMBERED) known->clear();
  // Another thread may have asked meanwhile: the first answer stands.
  return known->try_emplace(std::move(key), *answer).first->second;
}

std::string prefix_key(std::string_view path) {
  while (path.size() > 1 && is_separator(path.back())) path.remove_suffix(1);
  return path_key(path);
}

bool is_name_boundary(std::string_view key, size_t at) {
  return at == key.size() || is_separator(key[at]) || (at > 0 && is_separator(key[at - 1]));
}

}  // namespace

std::string path_key(std::string_view path) {
  const std::string_view folder = platform::parent_path(path);
  if (folder.empty() || ignores_case(folder)) return to_lower(path);
  return std::string(path);
}

PrefixSet::PrefixSet(std::span<const std::string> paths, Match match) : match_(match) {
  for (const std::string& path : paths) {
    std::string prefix = match == Match::AnyCase ? to_lower(prefix_key(path)) : prefix_key(path);
    lengths_.insert(prefix.size());
    prefixes_.insert(std::move(prefix));
  }
}

bool PrefixSet::is_under(std::string_view key) const {
  const std::string folded = match_ == Match::AnyCase ? to_lower(key) : std::string();
  if (match_ == Match::AnyCase) key = folded;
  for (const size_t length : lengths_) {
    if (length > key.size()) break;
    if (is_name_boundary(key, length) && prefixes_.contains(key.substr(0, length))) return true;
  }
  return false;
}

}  // namespace ruze::content::indexer
