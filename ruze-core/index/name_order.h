// The order in which results are listed, and the cache that keeps all entries in it.
#pragma once

#include <compare>
#include <memory>

#include "ruze-core/index/slab.h"

namespace ruze::core {

inline constexpr uint32_t NO_RANK = 0xFFFF'FFFF;

// Folders first, then the folded names in natural order, the stored names bytewise, and the ids.
std::strong_ordering compare_names(const Slab& slab, EntryId a, EntryId b);

// Immutable: any thread.
struct NameOrder {
  EntryIds order;             // every live entry
  BigVector<uint32_t> ranks;  // per slot its position in `order`, or NO_RANK
};

// Patches the order after a few changes and sorts afresh after many. One thread at a time.
class NameOrderCache {
 public:
  // The entry is new, has another name, or has turned from a file into a folder or back.
  void note_changed(EntryId id);
  void note_removed() { stale_ = true; }
  void invalidate() { built_.reset(); }

  std::shared_ptr<const NameOrder> current(const Slab& slab);

 private:
  std::shared_ptr<const NameOrder> built_;  // none: the next use sorts everything
  BitSet changed_;  // not a list, which would grow for as long as nobody searches
  bool stale_ = false;
};

}  // namespace ruze::core
