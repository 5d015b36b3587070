/*
 * Turns entries into path text by following their parent links to the top. path_ and levels_
 * change together: each level notes where its part of the text ends, so cutting both at one level
 * leaves that ancestor's path. write_entry_path continues from the parent if the last path runs
 * through it, and otherwise climbs from the entry and rewrites from the first level that differs.
 * prefetch changes nothing in the writer.
 */
#include "ruze-core/index/path_writer.h"

#include <algorithm>
#include <iterator>
#include <ranges>

namespace ruze::core {

PaddedText PathWriter::write_entry_path(EntryId id) {
  if (return_to(index_.entry(id).parent)) {
    append(id);
  } else {
    write_from_top(id);
  }
  return path_.text();
}

void PathWriter::prefetch(std::span<const EntryId> ids) {
  const bool folded = form_ == Form::Folded;
  std::vector<EntryId> level;
  std::ranges::copy_if(ids, std::back_inserter(level),
                       [&](EntryId id) { return index_.is_live(id); });
  // One level of all the paths at a time: each asks for the next.
  for (size_t depth = 0; !level.empty() && depth <= MAX_PATH_DEPTH; ++depth) {
    for (const EntryId id : level) __builtin_prefetch(&index_.entry(id));
    size_t next = 0;
    for (const EntryId id : level) {
      __builtin_prefetch((folded ? index_.folded_name(id) : index_.name(id)).data());
      const EntryId parent = index_.entry(id).parent;
      // Only the last parent kept is compared, which merges runs of siblings: parents 8, 8, 5, 8
      // leave 8, 5, 8. next never passes the entry being read, so the list can be overwritten in
      // place.
      if (parent != NO_ENTRY && (next == 0 || level[next - 1] != parent)) level[next++] = parent;
    }
    level.resize(next);
  }
}

bool PathWriter::return_to(EntryId folder) {
  if (levels_.size() > MAX_PATH_DEPTH) return false;
  const auto found = std::ranges::find(levels_ | std::views::reverse, folder, &Level::id);
  if (found == levels_.rend()) return false;
  // base() is one past the level found, so the folder itself stays.
  levels_.erase(found.base(), levels_.end());
  path_.truncate(levels_.back().end);
  return true;
}

void PathWriter::write_from_top(EntryId id) {
  ancestors_.clear();
  for (; id != NO_ENTRY && ancestors_.size() <= MAX_PATH_DEPTH; id = index_.entry(id).parent) {
    ancestors_.push_back(id);
  }
  // The levels that the last path shares with this one stay.
  size_t kept = 0;
  while (kept < std::min(levels_.size(), ancestors_.size()) &&
         levels_[kept].id == ancestors_[ancestors_.size() - 1 - kept]) {
    ++kept;
  }
  levels_.resize(kept);
  path_.truncate(kept == 0 ? 0 : levels_.back().end);
  for (auto level = ancestors_.rbegin() + kept; level != ancestors_.rend(); ++level) append(*level);
}

void PathWriter::append(EntryId id) {
  const bool folded = form_ == Form::Folded;
  if (const Entry& entry = index_.entry(id); entry.is_root()) {
    const Volume& volume = *index_.volume(entry.volume);
    path_.append(folded ? volume.folded_root : volume.root);
  } else {
    if (path_.size() > 0 && !path_.text().ends_with('\\')) *path_.extend(1) = '\\';
    path_.append(folded ? index_.folded_name(id) : index_.name(id));
  }
  levels_.push_back({id, path_.size()});
}

}  // namespace ruze::core
