#include "ruze-core/index/key_map.h"

#include <gmock/gmock.h>

#include <random>

namespace ruze::core {
namespace {

// Enough keys for several stretches of the table, so that runs of cells cross their ends; some
// keys repeat, and the later one must win as it does one by one.
TEST(KeyMap, FilledAtOnceHoldsWhatInsertingInTurnWould) {
  std::mt19937_64 random(7);
  std::vector<uint64_t> keys(300'000);
  for (uint64_t& key : keys) key = random() % 2 == 0 ? random() % 400'000 : random();
  for (const size_t already : {size_t{0}, size_t{1'000}}) {
    KeyMap one_by_one, at_once;
    for (size_t at = 0; at < already; ++at) {
      one_by_one.insert(at, NO_ENTRY - 1);
      at_once.insert(at, NO_ENTRY - 1);
    }
    for (size_t at = 0; at < keys.size(); ++at) one_by_one.insert(keys[at], EntryId(10 + at));
    at_once.insert_all(keys.size(), 10, [&](size_t at) { return keys[at]; });

    ASSERT_EQ(at_once.size(), one_by_one.size());
    for (const uint64_t key : keys) ASSERT_EQ(at_once.find(key), one_by_one.find(key)) << key;
    for (size_t at = 0; at < already; ++at) ASSERT_EQ(at_once.find(at), one_by_one.find(at));
    EXPECT_EQ(at_once.find(400'001), std::nullopt);
    // Removal moves later cells back, and finds its way only when no cell was skipped.
    for (const uint64_t key : keys) at_once.erase(key);
    for (size_t at = 0; at < already; ++at) at_once.erase(at);
    EXPECT_EQ(at_once.size(), 0u);
  }
}

}  // namespace
}  // namespace ruze::core
