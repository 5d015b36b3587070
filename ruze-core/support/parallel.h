// Making, filtering and sorting long lists on the work pool. Any thread.
#pragma once

#include <tbb/parallel_sort.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <type_traits>
#include <vector>

#include "ruze-core/pool.h"
#include "ruze-core/support/big_vector.h"
#include "ruze-core/support/bit_set.h"

namespace ruze::core::parallel {

// No two chunks share a word of a bit set.
static_assert(pool::CHUNK_SIZE % BitSet::WORD_BITS == 0);

template <class ValueAt>
using ListOf = BigVector<std::decay_t<std::invoke_result_t<ValueAt, size_t>>>;

// `value_at` of every position below `count`.
template <class ValueAt>
ListOf<ValueAt> generate(size_t count, ValueAt value_at, size_t chunk_size = pool::CHUNK_SIZE) {
  ListOf<ValueAt> list(count);
  pool::for_each_chunk(count, chunk_size, [&](pool::Chunk chunk) {
    for (size_t at = chunk.begin; at < chunk.end; ++at) list[at] = value_at(at);
  });
  return list;
}

template <class T>
BigVector<T> filled(size_t count, T value) {
  return generate(count, [value](size_t /*at*/) { return value; });
}

// `value_at` of every member of `positions`, which all lie below `count`, in their order.
template <class ValueAt>
ListOf<ValueAt> gather(const BitSet& positions, size_t count, ValueAt value_at) {
  std::vector<size_t> starts(pool::chunk_count(count) + 1);
  pool::for_each_chunk(count, [&](pool::Chunk chunk) {
    starts[chunk.number + 1] = positions.count(chunk.begin, chunk.end);
  });
  std::partial_sum(starts.begin(), starts.end(), starts.begin());

  ListOf<ValueAt> list(starts.back());
  pool::for_each_chunk(count, [&](pool::Chunk chunk) {
    auto* out = list.data() + starts[chunk.number];
    positions.for_each(chunk.begin, chunk.end, [&](size_t at) { *out++ = value_at(at); });
  });
  return list;
}

// The elements of `ids` that are members of `wanted`, in their order.
inline BigVector<uint32_t> filter(const BigVector<uint32_t>& ids, const BitSet& wanted) {
  BitSet kept(ids.size());
  pool::for_each_chunk(ids.size(), [&](pool::Chunk chunk) {
    for (size_t first = chunk.begin; first < chunk.end; first += BitSet::WORD_BITS) {
      // Without a branch, which would be mispredicted all the time.
      uint64_t word = 0;
      for (size_t at = std::min(first + BitSet::WORD_BITS, chunk.end); at-- > first;) {
        word = word << 1 | uint64_t{wanted.contains(ids[at])};
      }
      kept.word(first / BitSet::WORD_BITS) = word;
    }
  });
  return gather(kept, ids.size(), [&](size_t at) { return ids[at]; });
}

// Not stable.
template <class List, class Less = std::less<>>
void sort(List& list, Less less = {}) {
  if (list.size() < pool::CHUNK_SIZE) return std::sort(list.begin(), list.end(), less);
  pool::run([&] { tbb::parallel_sort(list.begin(), list.end(), less); });
}

}  // namespace ruze::core::parallel
