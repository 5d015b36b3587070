#include "ruze-core/support/spare_blocks.h"

#include <gmock/gmock.h>

#include <cstdint>
#include <vector>

#include "ruze-core/support/big_vector.h"

namespace ruze::core {
namespace {

constexpr size_t MIB = size_t{1} << 20;
// Blocks of up to 16 MiB are kept, 40 MiB in all.
constexpr size_t SLOTS = MIB;

class SpareBlocks : public testing::Test {
 protected:
  void SetUp() override {
    spare_blocks::let_go();
    spare_blocks::note_search(SLOTS);
  }
  void TearDown() override { spare_blocks::let_go(); }
};

TEST_F(SpareBlocks, LendAGivenBlockAgainOnlyForAListOfAboutItsSize) {
  void* block = spare_blocks::take(8 * MIB);
  static_cast<char*>(block)[8 * MIB - 1] = 1;
  spare_blocks::give(block, 8 * MIB);
  const size_t kept = spare_blocks::kept_bytes();
  EXPECT_GE(kept, 8 * MIB);

  void* small = spare_blocks::take(3 * MIB);
  void* large = spare_blocks::take(9 * MIB);
  EXPECT_NE(small, block);
  EXPECT_NE(large, block);
  void* fitting = spare_blocks::take(5 * MIB);
  EXPECT_EQ(fitting, block);
  EXPECT_EQ(spare_blocks::kept_bytes(), 0u);

  spare_blocks::give(fitting, 5 * MIB);
  EXPECT_EQ(spare_blocks::kept_bytes(), kept);
  // A list made again after a change is a little longer.
  EXPECT_EQ(spare_blocks::take(8 * MIB + 4096), block);
  spare_blocks::give(block, 8 * MIB + 4096);
  spare_blocks::give(small, 3 * MIB);
  spare_blocks::give(large, 9 * MIB);
}

TEST_F(SpareBlocks, KeepWhatTheIndexBoundsAndLetAllGo) {
  std::vector<void*> blocks;
  for (int at = 0; at < 40; ++at) blocks.push_back(spare_blocks::take(4 * MIB));
  for (void* block : blocks) spare_blocks::give(block, 4 * MIB);
  EXPECT_GT(spare_blocks::kept_bytes(), 0u);
  EXPECT_LE(spare_blocks::kept_bytes(), SLOTS * spare_blocks::MAX_KEPT_BYTES_PER_SLOT);

  // Larger than any list that a search makes of this index.
  const size_t before = spare_blocks::kept_bytes();
  spare_blocks::give(spare_blocks::take(20 * MIB), 20 * MIB);
  EXPECT_EQ(spare_blocks::kept_bytes(), before);
  spare_blocks::give(spare_blocks::take(1000), 1000);
  EXPECT_EQ(spare_blocks::kept_bytes(), before);

  // A search of a smaller index.
  spare_blocks::note_search(SLOTS / 4);
  EXPECT_LE(spare_blocks::kept_bytes(), SLOTS / 4 * spare_blocks::MAX_KEPT_BYTES_PER_SLOT);
  spare_blocks::let_go();
  EXPECT_EQ(spare_blocks::kept_bytes(), 0u);
}

TEST_F(SpareBlocks, KeepNothingUntilASearchNorOnceSearchesHaveStopped) {
  const auto give_one = [] { spare_blocks::give(spare_blocks::take(4 * MIB), 4 * MIB); };
  give_one();
  EXPECT_GT(spare_blocks::kept_bytes(), 0u);
  spare_blocks::let_go_if_unused();  // a search began since the last look
  EXPECT_GT(spare_blocks::kept_bytes(), 0u);
  spare_blocks::let_go_if_unused();
  EXPECT_EQ(spare_blocks::kept_bytes(), 0u);
  give_one();
  EXPECT_EQ(spare_blocks::kept_bytes(), 0u);

  spare_blocks::note_search(SLOTS);
  give_one();
  EXPECT_GT(spare_blocks::kept_bytes(), 0u);
  spare_blocks::let_go();
  give_one();
  EXPECT_EQ(spare_blocks::kept_bytes(), 0u);
}

TEST_F(SpareBlocks, KeepDuringOtherLongWorkOnlyUntilItEnds) {
  const auto give_one = [] { spare_blocks::give(spare_blocks::take(4 * MIB), 4 * MIB); };
  spare_blocks::let_go();
  {
    const spare_blocks::KeptDuring commit(SLOTS);
    give_one();
    EXPECT_GT(spare_blocks::kept_bytes(), 0u);
  }
  EXPECT_EQ(spare_blocks::kept_bytes(), 0u);
  give_one();
  EXPECT_EQ(spare_blocks::kept_bytes(), 0u);

  // Once searches run, what they keep stays.
  spare_blocks::note_search(SLOTS);
  give_one();
  const size_t kept = spare_blocks::kept_bytes();
  {
    const spare_blocks::KeptDuring commit(SLOTS);
  }
  EXPECT_EQ(spare_blocks::kept_bytes(), kept);
}

TEST_F(SpareBlocks, ListsThatFollowOneAnotherShareTheirMemory) {
  const uint32_t* first = nullptr;
  {
    BigVector<uint32_t> hits(1'000'000);
    hits.back() = 7;
    first = hits.data();
  }
  BigVector<uint32_t> next(900'000);
  EXPECT_EQ(next.data(), first);
  next.resize(1'200'000);
  EXPECT_NE(next.data(), first);
}

}  // namespace
}  // namespace ruze::core
