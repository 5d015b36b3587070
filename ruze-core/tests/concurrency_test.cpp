#include <gmock/gmock.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <atomic>
#include <thread>

#include "ruze-core/pool.h"
#include "ruze-core/tests/fixtures.h"
#include "tests/support/expect.h"

namespace ruze::core {
namespace {

using namespace fixtures;

TEST(Concurrency, ReadersThatFillTheCachesTogetherGetTheSameAnswers) {
  VolumeBuilder builder("C:", VolumeKind::Walk);
  for (uint64_t key = 10; key < 2 * pool::CHUNK_SIZE + 100; ++key) {
    builder.push(key, key < 1000 ? ROOT_KEY : 10 + key % 990, std::to_string(key * 7919 % 10'007),
                 {.size = key % 13, .is_dir = key < 1000});
  }
  Index index;
  index.commit_volume(std::move(builder));
  const auto answer = [&](size_t reader) {
    return search(index, "regex:[1-8]$ size:>0", {.scope = {0}, .sort = ALL_SORT_KEYS[reader % 4]});
  };

  std::vector<EntryIds> answers(8);
  {
    std::vector<std::jthread> readers;
    for (size_t reader = 0; reader < answers.size(); ++reader) {
      readers.emplace_back([&, reader] { answers[reader] = answer(reader); });
    }
  }
  for (size_t reader = 0; reader < 4; ++reader) {
    EXPECT_GT(answers[reader].size(), pool::CHUNK_SIZE);
    EXPECT_TRUE(answers[reader] == answers[reader + 4] && answers[reader] == answer(reader));
  }
}

TEST(Pool, BlockedWorkLeavesTheSearchesTheirWorkers) {
  // As many as the pool has: Windows counts every processor, though the process may run on fewer.
  const auto processors = static_cast<unsigned>(tbb::this_task_arena::max_concurrency());
  if (processors < 2) GTEST_SKIP() << "needs two processors";
  std::atomic<unsigned> blocked = 0;
  std::atomic<bool> released = false;
  const std::jthread walker([&] {
    pool::run_blocking([&] {
      tbb::parallel_for(0u, processors, [&](unsigned /*task*/) {
        ++blocked;
        released.wait(false);
      });
    });
  });
  EXPECT_TRUE(test::eventually([&] { return blocked == processors; }));

  std::atomic<int> running = 0;
  pool::for_each_chunk(2, 1, [&](pool::Chunk /*chunk*/) {
    ++running;
    EXPECT_TRUE(test::eventually([&] { return running == 2; }));
  });
  released = true;
  released.notify_all();
}

TEST(Pool, AnExceptionInTheWorkReachesTheCaller) {
  const auto failing = [](pool::Chunk chunk) {
    if (chunk.number == 50) throw std::runtime_error("broken");
  };
  EXPECT_THROW(pool::for_each_chunk(100, 1, failing), std::runtime_error);
}

}  // namespace
}  // namespace ruze::core
