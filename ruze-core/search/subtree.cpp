#include "ruze-core/search/subtree.h"

#include <atomic>
#include <vector>

#include "ruze-core/pool.h"

namespace ruze::core::duvoro {
namespace {

constexpr size_t LISTS_PER_CHUNK = 128;

// Marks the siblings from `first` on, and notes where their own child lists start.
void mark_list(const Slab& slab, EntryId first, BitSet& set, std::vector<EntryId>& lists_below) {
  for (EntryId id = first; id != NO_ENTRY;) {
    // Siblings mostly lie side by side, so one atomic write serves many of them.
    const size_t word = id / BitSet::WORD_BITS;
    uint64_t bits = 0;
    for (; id != NO_ENTRY && id / BitSet::WORD_BITS == word; id = slab.entry(id).next_sibling) {
      bits |= BitSet::bit_of(id);
      const EntryId child = slab.entry(id).first_child;
      if (child != NO_ENTRY) lists_below.push_back(child);
    }
    std::atomic_ref(set.word(word)).fetch_or(bits, std::memory_order_relaxed);
  }
}

}  // namespace

// Level by level, so that the workers share the child lists and no depth can exhaust a stack.
void mark_subtree(const Slab& slab, EntryId top, BitSet& set) {
  for (std::vector<EntryId> lists{slab.entry(top).first_child}; !lists.empty();) {
    std::vector<std::vector<EntryId>> below(pool::chunk_count(lists.size(), LISTS_PER_CHUNK));
    pool::for_each_chunk(lists.size(), LISTS_PER_CHUNK, [&](pool::Chunk chunk) {
      std::vector<EntryId> found;
      for (size_t at = chunk.begin; at < chunk.end; ++at) mark_list(slab, lists[at], set, found);
      below[chunk.number] = std::move(found);
    });
    lists.clear();
    for (const auto& found : below) lists.insert(lists.end(), found.begin(), found.end());
  }
}

}  // namespace ruze::core::duvoro
