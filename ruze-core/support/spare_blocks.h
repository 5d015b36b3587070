// The large blocks that long lists let go, kept for the next lists. A search, a sort or a new name
// order makes lists of millions of numbers and drops them soon after; taken afresh from the system
// each time, every page of them faults on its first write, which costs a search more than its
// work. So a few of the last blocks stay, up to a bound, and one of about the right size is lent
// again. Any thread.
#pragma once

#include <cstddef>

namespace ruze::core::spare_blocks {

// Smaller blocks come and go through the allocator, whose heaps keep them anyway.
inline constexpr size_t LARGE = size_t{256} << 10;
// Enough for the lists of one search over the largest index and the name order made after it.
inline constexpr size_t MAX_KEPT_BYTES = size_t{192} << 20;

// A block of at least `bytes` bytes, aligned to a page.
void* take(size_t bytes);
// Takes back a block from `take`, with the size that was asked for.
void give(void* block, size_t bytes) noexcept;

// Frees every block kept, as when the index has shrunk and lists that large will not come again.
void let_go() noexcept;
// What is kept now, in bytes.
size_t kept_bytes() noexcept;

}  // namespace ruze::core::spare_blocks
