// A vector for millions of numbers that the work pool fills. Sizing it leaves the new elements
// unset, so no single thread has to touch every page first. As thread-safe as std::vector.
#pragma once

#include <memory>
#include <vector>

namespace ruze::core {

template <class T>
struct NoFillAllocator : std::allocator<T> {
  NoFillAllocator() = default;
  template <class Other>
  explicit NoFillAllocator(const NoFillAllocator<Other>& /*other*/) {}

  // Only default construction is special; the vector falls back to the usual for the rest.
  void construct(T* place) { ::new (static_cast<void*>(place)) T; }
};

template <class T>
using BigVector = std::vector<T, NoFillAllocator<T>>;

}  // namespace ruze::core
