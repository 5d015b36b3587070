#include "ruze-core/index/totals.h"

#include <atomic>
#include <limits>
#include <utility>

#include "ruze-core/index/slab.h"
#include "ruze-core/support/parallel.h"

namespace ruze::core {
namespace {

template <class Number>
Number saturating_sum(Number a, Number b) {
  Number sum;
  return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<Number>::max() : sum;
}

template <class Number>
void add_atomically(Number& total, Number more) {
  const std::atomic_ref<Number> shared(total);
  Number seen = shared.load(std::memory_order_relaxed);
  while (
      !shared.compare_exchange_weak(seen, saturating_sum(seen, more), std::memory_order_relaxed)) {
  }
}

// Following the child lists would take one thread through every entry, a cache miss at a time.
// Instead the workers go through the slots and add each childless entry to its parent; that leaves
// only the branches, the entries with children, to be added up from the bottom.
class Summation {
 public:
  explicit Summation(const Slab& slab)
      : slab_(slab),
        totals_{parallel::filled<uint64_t>(slab.slot_count(), 0),
                parallel::filled<uint32_t>(slab.slot_count(), 0)},
        unfinished_(parallel::filled<uint32_t>(slab.slot_count(), 0)),
        branches_(slab.slot_count()) {}

  Totals run() && {
    pool::for_each_chunk(slab_.slot_count(), [&](pool::Chunk chunk) { add_leaves(chunk); });
    branches_.for_each(0, slab_.slot_count(), [&](EntryId id) { add_upwards(id); });
    return std::move(totals_);
  }

 private:
  static constexpr uint32_t ADDED = 0xFFFF'FFFF;

  // What is owed to one entry. Neighbours mostly share their parent, and are added to it together.
  struct Share {
    EntryId owner = NO_ENTRY;
    uint64_t size = 0;
    uint32_t files = 0;
    uint32_t branches = 0;
  };

  void pay(const Share& share) {
    if (share.owner == NO_ENTRY) return;
    add_atomically(totals_.sizes[share.owner], share.size);
    add_atomically(totals_.file_counts[share.owner], share.files);
    if (share.branches > 0) add_atomically(unfinished_[share.owner], share.branches);
  }

  void add_leaves(pool::Chunk chunk) {
    Share share;
    slab_.live().for_each(chunk.begin, chunk.end, [&](EntryId id) {
      const Entry& entry = slab_.entry(id);
      if (entry.parent != share.owner) pay(std::exchange(share, Share{entry.parent}));
      if (entry.first_child != NO_ENTRY) {
        branches_.insert(id);
        ++share.branches;
        if (!entry.is_dir()) pay({id, entry.size, 1});  // a former folder, its content not yet gone
      } else if (!entry.is_dir()) {
        totals_.sizes[id] = entry.size;
        totals_.file_counts[id] = 1;
        share.size = saturating_sum(share.size, entry.size);
        ++share.files;
      }
    });
    pay(share);
  }

  // Adds a finished branch to its parent, and goes on with that if it was the last one there.
  void add_upwards(EntryId id) {
    while (unfinished_[id] == 0) {
      unfinished_[id] = ADDED;
      const EntryId parent = slab_.entry(id).parent;
      if (parent == NO_ENTRY) return;
      totals_.sizes[parent] = saturating_sum(totals_.sizes[parent], totals_.sizes[id]);
      totals_.file_counts[parent] += totals_.file_counts[id];
      --unfinished_[parent];
      id = parent;
    }
  }

  const Slab& slab_;
  Totals totals_;
  BigVector<uint32_t> unfinished_;  // per branch, the branches directly below not yet added to it
  BitSet branches_;
};

}  // namespace

Totals compute_totals(const Slab& slab) { return Summation(slab).run(); }

}  // namespace ruze::core
