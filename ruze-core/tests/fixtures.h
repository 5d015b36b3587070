// Small indexes written as lists of paths, and what can be read back from them.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "ruze-core/search/duvoro.h"

namespace ruze::core::fixtures {

using Texts = std::vector<std::string>;

inline constexpr EntryMeta FOLDER{.is_dir = true};
inline constexpr SortKey ALL_SORT_KEYS[] = {SortKey::Name, SortKey::Path,     SortKey::Ext,
                                            SortKey::Size, SortKey::Modified, SortKey::Created};

inline VolumeId add_volume(Index& index, std::string_view root) {
  return index.commit_volume(VolumeBuilder(root, VolumeKind::Walk));
}

// Drive C: with these paths below its root. A folder's ends in a backslash.
inline Index drive_with(std::initializer_list<std::string_view> paths) {
  Index index;
  add_volume(index, "C:");
  for (const std::string_view path : paths) {
    index.upsert_path("C:\\" + std::string(path), {.is_dir = path.ends_with('\\')});
  }
  return index;
}

inline EntryId at(const Index& index, std::string_view path) {
  return index.lookup_path(path).value();
}

template <class Ids>
Texts names_of(const Index& index, const Ids& ids) {
  Texts names;
  for (const EntryId id : ids) names.emplace_back(index.name(id));
  return names;
}

inline EntryIds search(const Index& index, std::string_view text, const DuvoroOptions& options = {},
                       const ContentPredicate& content = {}) {
  const auto parsed = options.regex ? query::compile_regex(text) : query::parse(text);
  if (!parsed) throw std::runtime_error(parsed.error().message);
  return duvoro::duvoro(index, *parsed, options, content, StopFlag()).value();
}

// The names that a search finds, in its order.
inline Texts find(const Index& index, std::string_view text, const DuvoroOptions& options = {}) {
  return names_of(index, search(index, text, options));
}

}  // namespace ruze::core::fixtures
