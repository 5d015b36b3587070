#include "ruze-core/support/spare_blocks.h"

#include <algorithm>
#include <array>
#include <new>
#include <vector>

#include "ruze-base/guarded.h"

namespace ruze::core::spare_blocks {
namespace {

constexpr std::align_val_t PAGE{4096};
constexpr size_t MAX_KEPT_BLOCKS = 8;
// A block lent for a list much smaller than itself would hold its pages for nothing.
constexpr size_t MAX_SLACK = 2;

struct Block {
  void* start;
  size_t capacity;
};

struct Blocks {
  Blocks() { kept.reserve(MAX_KEPT_BLOCKS + 1); }

  std::vector<Block> lent;  // so that a block given back is known by its start
  std::vector<Block> kept;  // the oldest first; never more than its reserve
  size_t kept_bytes = 0;
};

// Freed after the lock is let go: giving pages back to the system takes a while.
struct Dropped {
  std::array<Block, MAX_KEPT_BLOCKS + 1> blocks;
  size_t count = 0;

  void add(Block block) noexcept { blocks[count++] = block; }
  ~Dropped() {
    for (size_t at = 0; at < count; ++at) ::operator delete(blocks[at].start, PAGE);
  }
};

Guarded<Blocks>& blocks() {
  // Never destroyed: lists that static objects own are freed after it would be.
  static auto* const all = new Guarded<Blocks>();
  return *all;
}

// The least of the kept blocks that holds `bytes` without much to spare.
std::vector<Block>::iterator best_fit(std::vector<Block>& kept, size_t bytes) {
  auto best = kept.end();
  for (auto block = kept.begin(); block != kept.end(); ++block) {
    if (block->capacity < bytes || block->capacity > MAX_SLACK * bytes) continue;
    if (best == kept.end() || block->capacity < best->capacity) best = block;
  }
  return best;
}

}  // namespace

void* take(size_t bytes) {
  if (bytes < LARGE) return ::operator new(bytes);
  {
    const auto all = blocks().lock();
    if (const auto found = best_fit(all->kept, bytes); found != all->kept.end()) {
      const Block block = *found;
      all->lent.push_back(block);
      all->kept.erase(found);
      all->kept_bytes -= block.capacity;
      return block.start;
    }
  }
  const Block block{::operator new(bytes, PAGE), bytes};
  try {
    blocks().lock()->lent.push_back(block);
  } catch (...) {
    ::operator delete(block.start, PAGE);
    throw;
  }
  return block.start;
}

void give(void* start, size_t bytes) noexcept {
  if (bytes < LARGE) return ::operator delete(start);
  Dropped dropped;
  const auto all = blocks().lock();
  const auto lent = std::ranges::find(all->lent, start, &Block::start);
  const Block block = *lent;
  all->lent.erase(lent);
  if (block.capacity > MAX_KEPT_BYTES) return dropped.add(block);
  all->kept.push_back(block);
  all->kept_bytes += block.capacity;
  while (all->kept_bytes > MAX_KEPT_BYTES || all->kept.size() > MAX_KEPT_BLOCKS) {
    dropped.add(all->kept.front());
    all->kept_bytes -= all->kept.front().capacity;
    all->kept.erase(all->kept.begin());
  }
}

void let_go() noexcept {
  Dropped dropped;
  const auto all = blocks().lock();
  for (const Block& block : all->kept) dropped.add(block);
  all->kept.clear();
  all->kept_bytes = 0;
}

size_t kept_bytes() noexcept { return blocks().lock()->kept_bytes; }

}  // namespace ruze::core::spare_blocks
