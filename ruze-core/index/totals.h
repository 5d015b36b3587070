// The size and the number of files of every subtree at one generation. Immutable: any thread.
#pragma once

#include <cstdint>

#include "ruze-core/index/entry.h"

namespace ruze::core {

class Slab;

// Per slot: a file's own size and 1, or a folder's sums over the files below it. Sums saturate.
struct Totals {
  BigVector<uint64_t> sizes;
  BigVector<uint32_t> file_counts;

  // These take any id.
  uint64_t size_of(EntryId id) const { return id < sizes.size() ? sizes[id] : 0; }
  uint32_t file_count_of(EntryId id) const { return id < file_counts.size() ? file_counts[id] : 0; }
};

Totals compute_totals(const Slab& slab);

}  // namespace ruze::core
