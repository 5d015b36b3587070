// The large blocks that long lists let go, kept for the next searches. A search, a sort or the
// name order patched for it makes lists of millions of numbers and drops them soon after; taken
// afresh from the system each time, every page of them faults on its first write, which costs a
// search more than its work. So once searches run, the blocks given back stay, and one of about the
// right size is lent again.
//
// What stays is bounded by the index: no block larger than the largest list that a search makes of
// it, and no more in all than the lists of one search, its sort and the name order patched before
// it. Until the first search, and again once searches have stopped for a while, nothing is kept:
// the lists of a scan, a load or the first sort of all names go back to the system. Any thread.
#pragma once

#include <cstddef>

namespace ruze::core::spare_blocks {

// Smaller blocks come and go through the allocator, whose heaps keep them anyway.
inline constexpr size_t LARGE = size_t{256} << 10;
// Per slot of the index. A search's largest list is one sort key of 16 bytes per result.
inline constexpr size_t MAX_BLOCK_BYTES_PER_SLOT = 16;
// Per slot of the index: a search's bit sets and hits, their sort keys, and the name order, its
// ranks and the path ranks made afresh after a change.
inline constexpr size_t MAX_KEPT_BYTES_PER_SLOT = 40;
inline constexpr size_t MAX_KEPT_BLOCKS = 16;

// A search of an index of `slot_count` slots begins: blocks given back from now on are kept, within
// the bounds that this size sets.
void note_search(size_t slot_count) noexcept;

// While one lives, blocks given back are kept as they are once searches run, for the rest of one
// long piece of work on an index of `slot_count` slots, such as a commit; when it ends they go back
// to the system, unless searches were keeping them before. Not to be nested.
class KeptDuring {
 public:
  explicit KeptDuring(size_t slot_count);
  ~KeptDuring();
  KeptDuring(const KeptDuring&) = delete;
  KeptDuring& operator=(const KeptDuring&) = delete;

 private:
  bool kept_before_;
};

// A block of at least `bytes` bytes, aligned to a page.
void* take(size_t bytes);
// Takes back a block from `take`, with the size that was asked for.
void give(void* block, size_t bytes) noexcept;

// Frees every block kept, and keeps none until the next search, when no search has begun since
// the last call: memory kept for searches goes back once they have stopped for as long as the
// calls are apart.
void let_go_if_unused() noexcept;
// Frees every block kept, and keeps none until the next search, as when the index has shrunk and
// lists that large will not come again.
void let_go() noexcept;
// What is kept now, in bytes.
size_t kept_bytes() noexcept;

}  // namespace ruze::core::spare_blocks
