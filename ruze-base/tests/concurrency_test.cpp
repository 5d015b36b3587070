/*
 * Checks that a channel delivers in order and then reports its end, and that a read-write guard
 * neither starves a side nor shows a half-done write.
 */
#include <gmock/gmock.h>

#include <atomic>
#include <thread>

#include "ruze-base/channel.h"
#include "ruze-base/guarded.h"
#include "tests/support/expect.h"

namespace ruze {
namespace {

using namespace std::chrono_literals;

TEST(Channel, DeliversEverythingInOrderAndThenEnds) {
  Channel<int> channel(2);
  EXPECT_EQ(channel.receive_for(1ms), std::nullopt);
  EXPECT_FALSE(channel.finished());
  const std::jthread sender([&] {
    for (int i = 0; i < 1000; ++i) channel.send(i);
    channel.close();
  });
  int expected = 0;
  while (const auto item = channel.receive()) EXPECT_EQ(*item, expected++);
  EXPECT_EQ(expected, 1000);
  EXPECT_TRUE(channel.finished());
  EXPECT_FALSE(channel.send(0));
}

TEST(RwGuarded, AWaitingWriterHoldsBackNewReaders) {
  RwGuarded<int> value;
  std::optional first_reader = value.read();
  std::jthread writer([&] { *value.write() = 1; });
  // Retried because the writer's thread may not be waiting yet. Once it is, a new read times out
  // although only a reader holds the lock.
  EXPECT_TRUE(test::eventually([&] { return !value.try_read_for(1ms); }));
  first_reader.reset();
  EXPECT_EQ(*value.read(), 1);
}

TEST(RwGuarded, NeitherSideStarvesOrSeesHalfAWrite) {
  RwGuarded<std::pair<int, int>> pair;
  std::atomic<int> reads = 0, writes = 0, torn = 0;
  // Both sides must reach 300 before any thread stops, so a starved side would keep the test from
  // ending.
  const auto more = [&] { return reads < 300 || writes < 300; };
  std::vector<std::jthread> threads;
  for (int i = 0; i < 3; ++i) {
    threads.emplace_back([&] {
      for (; more(); ++writes) {
        const auto writing = pair.write();
        // The halves are equal before and after each write, so a reader that finds them different
        // has seen the middle of one.
        writing->second = ++writing->first;
      }
    });
    threads.emplace_back([&] {
      while (more()) {
        const auto reading = pair.try_read_for(50us);
        if (!reading) continue;
        torn += (*reading)->first != (*reading)->second;
        ++reads;
      }
    });
  }
  // Destroying a `jthread` joins it, so the counts below are final.
  threads.clear();
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(pair.read()->first, writes);
}

}  // namespace
}  // namespace ruze
