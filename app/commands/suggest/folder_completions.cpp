/*
 * Completes a typed path from the index. The text is split at its last backslash: what precedes it
 * selects a parent folder, and what follows is matched as a prefix, ignoring case, against the
 * names of that folder's children. Without a backslash the prefix is matched against the volume
 * roots. A parent that cannot be looked up gives no completions.
 */
#include "app/commands/suggest/folder_completions.h"

#include <algorithm>

#include "app/lookup.h"
#include "ruze-base/unicode.h"

namespace ruze::app {
namespace {

// Bounds the work in a folder with very many matches: the scan ends here, and the sorting covers
// those found so far.
constexpr size_t MAX_CONSIDERED = 200;
constexpr size_t MAX_OFFERED = 12;

std::vector<core::EntryId> roots_starting_with(const core::Index& index, std::string_view lower) {
  std::vector<core::EntryId> roots;
  for (const core::VolumeInfo& volume : index.volumes()) {
    if (to_lower(volume.root).starts_with(lower)) roots.push_back(volume.root_entry);
  }
  return roots;
}

std::vector<core::EntryId> subfolders_starting_with(const core::Index& index, core::EntryId parent,
                                                    std::string_view lower) {
  const auto folded = [&](core::EntryId id) -> std::string_view { return index.folded_name(id); };
  std::vector<core::EntryId> folders;
  for (const core::EntryId child : index.children(parent)) {
    if (index.entry(child).is_dir() && folded(child).starts_with(lower)) folders.push_back(child);
    if (folders.size() == MAX_CONSIDERED) break;
  }
  std::ranges::stable_sort(folders, {}, folded);
  folders.resize(std::min(folders.size(), MAX_OFFERED));
  return folders;
}

}  // namespace

std::vector<std::string> folder_completions(const core::Index& index, std::string_view typed) {
  // "C:\Us" splits into "C:\" and "us". Without a backslash rfind gives npos, npos + 1 wraps to 0,
  // and the parent is empty.
  const std::string_view parent_path = typed.substr(0, typed.rfind('\\') + 1);
  const std::string partial = to_lower(typed.substr(parent_path.size()));
  std::vector<core::EntryId> folders;
  if (parent_path.empty()) {
    folders = roots_starting_with(index, partial);
  } else if (const auto parent = lookup_path_lenient(index, parent_path)) {
    folders = subfolders_starting_with(index, *parent, partial);
  }
  std::vector<std::string> paths;
  paths.reserve(folders.size());
  for (const core::EntryId folder : folders) paths.push_back(index.entry_path(folder));
  return paths;
}

}  // namespace ruze::app
