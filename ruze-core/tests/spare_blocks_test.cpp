#include "ruze-core/support/spare_blocks.h"

#include <gmock/gmock.h>

#include <cstdint>
#include <vector>

#include "ruze-core/support/big_vector.h"

namespace ruze::core {
namespace {

constexpr size_t MIB = size_t{1} << 20;

class SpareBlocks : public testing::Test {
 protected:
  void SetUp() override { spare_blocks::let_go(); }
  void TearDown() override { spare_blocks::let_go(); }
};

TEST_F(SpareBlocks, LendAGivenBlockAgainOnlyForAListOfAboutItsSize) {
  void* block = spare_blocks::take(8 * MIB);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 4096, 0u);
  spare_blocks::give(block, 8 * MIB);
  EXPECT_EQ(spare_blocks::kept_bytes(), 8 * MIB);

  // Too small for it: the block would hold pages for nothing. Too large: it has no room.
  void* small = spare_blocks::take(3 * MIB);
  void* large = spare_blocks::take(9 * MIB);
  EXPECT_NE(small, block);
  EXPECT_NE(large, block);
  void* fitting = spare_blocks::take(5 * MIB);
  EXPECT_EQ(fitting, block);
  EXPECT_EQ(spare_blocks::kept_bytes(), 0u);

  // Given back with the size asked for, it is known by its start and keeps its whole size.
  spare_blocks::give(fitting, 5 * MIB);
  EXPECT_EQ(spare_blocks::kept_bytes(), 8 * MIB);
  EXPECT_EQ(spare_blocks::take(7 * MIB), block);
  spare_blocks::give(block, 7 * MIB);
  spare_blocks::give(small, 3 * MIB);
  spare_blocks::give(large, 9 * MIB);
}

TEST_F(SpareBlocks, KeepABoundedFewAndLetAllGo) {
  std::vector<void*> blocks;
  for (int at = 0; at < 40; ++at) blocks.push_back(spare_blocks::take(16 * MIB));
  for (void* block : blocks) spare_blocks::give(block, 16 * MIB);
  EXPECT_GT(spare_blocks::kept_bytes(), 0u);
  EXPECT_LE(spare_blocks::kept_bytes(), spare_blocks::MAX_KEPT_BYTES);
  spare_blocks::let_go();
  EXPECT_EQ(spare_blocks::kept_bytes(), 0u);
  // Small blocks never go through it.
  spare_blocks::give(spare_blocks::take(1000), 1000);
  EXPECT_EQ(spare_blocks::kept_bytes(), 0u);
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
