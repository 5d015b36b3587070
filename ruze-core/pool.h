// The process-wide work pool. Any thread may hand it work, also while holding a lock: a thread that
// waits for its work helps with that work alone. An exception in the work reaches the caller.
#pragma once

#include <cstddef>
#include <functional>

namespace ruze::core::pool {

// The positions from `begin` up to `end`; the `number`th piece of the whole.
struct Chunk {
  size_t number;
  size_t begin;
  size_t end;
};

// Enough entries to outweigh handing them to a worker, few enough to share the work evenly.
inline constexpr size_t CHUNK_SIZE = 16'384;

constexpr size_t chunk_count(size_t count, size_t chunk_size = CHUNK_SIZE) {
  return (count + chunk_size - 1) / chunk_size;
}

// Cuts the positions below `count` into chunks and calls `work` with each, in parallel.
void for_each_chunk(size_t count, size_t chunk_size, const std::function<void(Chunk)>& work);
inline void for_each_chunk(size_t count, const std::function<void(Chunk)>& work) {
  for_each_chunk(count, CHUNK_SIZE, work);
}

// Runs `work`, whose parallel tasks compute and never block, on the workers that searches use.
void run(const std::function<void()>& work);

// Runs `work`, whose parallel tasks may block on a disk or the network, with workers of its own.
// However long they block, searches and other blocking work keep all of theirs.
void run_blocking(const std::function<void()>& work);

}  // namespace ruze::core::pool
