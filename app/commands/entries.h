// How the commands present an entry to the page. Any thread that holds the index lock. The ids must
// be live, except where a function says otherwise.
#pragma once

#include <string>
#include <vector>

#include "ruze-base/result.h"
#include "ruze-core/index/index.h"

namespace ruze::app {

// Takes any id.
Result<> require_live(const core::Index& index, core::EntryId id);

// The stored name; for a volume's root, its path. Valid while the lock is held.
std::string_view display_name(const core::Index& index, core::EntryId id);

// Empty for a folder and for a name without one.
std::string lower_extension(const core::Index& index, core::EntryId id);

// Calls `visit` with every file below `top`, or with `top` itself when that is a file.
template <class Visit>
void for_each_file(const core::Index& index, core::EntryId top, Visit visit) {
  if (!index.entry(top).is_dir()) return visit(top);
  std::vector<core::EntryId> folders{top};
  while (!folders.empty()) {
    const core::EntryId folder = folders.back();
    folders.pop_back();
    for (const core::EntryId child : index.children(folder)) {
      index.entry(child).is_dir() ? folders.push_back(child) : visit(child);
    }
  }
}

}  // namespace ruze::app
