// Finds a folder's child by name. Child lists are unsorted, so 50,000 files arriving in one folder
// would take a billion steps under the write lock; a large folder that is changed by path therefore
// gets a hash table of its children. Part of the index, and guarded with it.
#pragma once

#include <optional>
#include <string_view>
#include <unordered_map>

#include "ruze-core/index/key_map.h"
#include "ruze-core/index/slab.h"

namespace ruze::core {

// Where letter case matters a folder may hold both `Pod` and `pod`: the one of the name as given
// comes first.
struct ChildMatch {
  std::optional<EntryId> exact;       // the first in list order of exactly this name
  std::optional<EntryId> other_case;  // when there is none, the first of it in other letter case

  std::optional<EntryId> either() const { return exact ? exact : other_case; }
};

class ChildTables {
 public:
  ChildMatch find(const Slab& slab, EntryId folder, std::string_view name) const;

  // Makes the folder's table, if it is large enough to need one.
  void prepare(const Slab& slab, EntryId folder);

  // Around every change of an entry's parent or name: the first before it, the second after.
  void note_leaving(const Slab& slab, EntryId child);
  void note_arrived(const Slab& slab, EntryId child);

  void note_freed(EntryId id) { tables_.erase(id); }

 private:
  std::unordered_map<EntryId, KeyMap> tables_;  // per folder, from the hash of a folded name
};

}  // namespace ruze::core
