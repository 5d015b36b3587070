#include "ruze-core/pool.h"

#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>

namespace ruze::core::pool {
namespace {

// Threads that can take part in their own computing at once; any more only wait for the workers.
constexpr int CALLER_SLOTS = 4;
// Threads are started on demand, so this costs nothing until many walks run together.
constexpr int MAX_THREADS = 256;

struct Pool {
  int processors = tbb::this_task_arena::max_concurrency();
  // By default all arenas share one worker per processor, and a blocked worker cannot be recalled.
  tbb::global_control limit{tbb::global_control::max_allowed_parallelism,
                            static_cast<size_t>(std::max(MAX_THREADS, 4 * processors))};
  tbb::task_arena computing{processors - 1 + CALLER_SLOTS, CALLER_SLOTS};
};

Pool& the_pool() {
  // Never destroyed: volume workers are not joined and may still use it while the process ends.
  static Pool& pool = *new Pool;
  return pool;
}

}  // namespace

void run(const std::function<void()>& work) {
  the_pool().computing.execute([&] { tbb::this_task_arena::isolate(work); });
}

void run_blocking(const std::function<void()>& work) {
  tbb::task_arena(the_pool().processors).execute(work);
}

void for_each_chunk(size_t count, size_t chunk_size, const std::function<void(Chunk)>& work) {
  const auto do_chunk = [&](size_t number) {
    work({number, number * chunk_size, std::min(count, (number + 1) * chunk_size)});
  };
  const size_t chunks = chunk_count(count, chunk_size);
  if (chunks == 1) do_chunk(0);
  if (chunks > 1) run([&] { tbb::parallel_for(size_t{0}, chunks, do_chunk); });
}

}  // namespace ruze::core::pool
