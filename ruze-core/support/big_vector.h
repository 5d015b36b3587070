// A vector for millions of numbers that the work pool fills. Sizing it leaves the new elements
// unset, so no single thread has to touch every page first, and its memory is a spare block when
// one is kept. As thread-safe as std::vector.
#pragma once

#include <memory>
#include <type_traits>
#include <vector>

#include "ruze-core/support/spare_blocks.h"

namespace ruze::core {

template <class T>
struct NoFillAllocator : std::allocator<T> {
  NoFillAllocator() = default;
  template <class Other>
  explicit NoFillAllocator(const NoFillAllocator<Other>& /*other*/) {}

  T* allocate(size_t count) {
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    return static_cast<T*>(spare_blocks::take(count * sizeof(T)));
  }
  void deallocate(T* block, size_t count) noexcept { spare_blocks::give(block, count * sizeof(T)); }

  // Only default construction is special; the vector falls back to the usual for the rest.
  void construct(T* place) { ::new (static_cast<void*>(place)) T; }
};

template <class T>
using BigVector = std::vector<T, NoFillAllocator<T>>;

// For records that are written whole before they are read: sizing the list writes nothing, not
// even the defaults, so that whoever fills the new records is the first to touch their memory.
// They must be aggregates, which their storage brings to life by itself.
template <class T>
struct UnwrittenAllocator : std::allocator<T> {
  UnwrittenAllocator() = default;
  template <class Other>
  explicit UnwrittenAllocator(const UnwrittenAllocator<Other>& /*other*/) {}

  void construct(T* /*place*/) {
    static_assert(std::is_aggregate_v<T> && std::is_trivially_destructible_v<T>);
  }
};

template <class T>
using UnwrittenVector = std::vector<T, UnwrittenAllocator<T>>;

}  // namespace ruze::core
