#include "ruze-core/index/path_writer.h"

namespace ruze::core {

PaddedText PathWriter::write_entry_path(EntryId id) {
  if (return_to(index_.entry(id).parent)) {
    append(id);
  } else {
    write_from_top(id);
  }
  return path_.text();
}

bool PathWriter::return_to(EntryId folder) {
  if (levels_.size() > MAX_PATH_DEPTH) return false;
  while (!levels_.empty() && levels_.back().id != folder) levels_.pop_back();
  if (levels_.empty()) return false;
  path_.truncate(levels_.back().end);
  return true;
}

void PathWriter::write_from_top(EntryId id) {
  ancestors_.clear();
  for (; id != NO_ENTRY && ancestors_.size() <= MAX_PATH_DEPTH; id = index_.entry(id).parent) {
    ancestors_.push_back(id);
  }
  levels_.clear();
  path_.truncate(0);
  for (auto level = ancestors_.rbegin(); level != ancestors_.rend(); ++level) append(*level);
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
