#include "ruze-core/support/spare_blocks.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "ruze-base/guarded.h"

namespace ruze::core::spare_blocks {
namespace {

// A block lent for a list much smaller than itself would hold its pages for nothing.
constexpr size_t MAX_SLACK = 2;
// A new block has room for a little more than it was asked for, so that it is lent again to the
// list made after a change, a few entries longer. Pages never written take no memory.
constexpr size_t GROWTH_ROOM = 32;  // a part in so many
constexpr size_t PAGE_BYTES = 4096;
constexpr std::align_val_t PAGE{PAGE_BYTES};

struct Block {
  void* start;
  size_t capacity;
};

struct Blocks {
  Blocks() { kept.reserve(MAX_KEPT_BLOCKS + 1); }

  std::vector<Block> lent;  // so that a block given back is known by its start
  std::vector<Block> kept;  // the oldest first; never more than its reserve
  size_t kept_bytes = 0;
  // Set by the latest search from the size of its index; 0 while none is kept.
  size_t max_block_bytes = 0;
  size_t max_kept_bytes = 0;
  uint64_t searches_begun = 0;
  uint64_t searches_at_last_look = 0;

  void bound_by(size_t slot_count) {
    max_block_bytes = slot_count * MAX_BLOCK_BYTES_PER_SLOT;
    max_kept_bytes = slot_count * MAX_KEPT_BYTES_PER_SLOT;
  }

  template <class Drop>
  void let_go(Drop drop) {
    max_block_bytes = max_kept_bytes = 0;
    trim(drop);
  }

  // Drops the oldest blocks until what is kept is within its bounds.
  template <class Drop>
  void trim(Drop drop) {
    while (kept_bytes > max_kept_bytes || kept.size() > MAX_KEPT_BLOCKS) {
      drop(kept.front());
      kept_bytes -= kept.front().capacity;
      kept.erase(kept.begin());
    }
  }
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

void note_search(size_t slot_count) noexcept {
  Dropped dropped;
  const auto all = blocks().lock();
  all->bound_by(slot_count);
  ++all->searches_begun;
  all->trim([&](Block block) { dropped.add(block); });
}

KeptDuring::KeptDuring(size_t slot_count) {
  const auto all = blocks().lock();
  kept_before_ = all->max_block_bytes > 0;
  if (!kept_before_) all->bound_by(slot_count);
}

KeptDuring::~KeptDuring() {
  if (!kept_before_) let_go();
}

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
  const size_t capacity = (bytes + bytes / GROWTH_ROOM + PAGE_BYTES - 1) / PAGE_BYTES * PAGE_BYTES;
  const Block block{::operator new(capacity, PAGE), capacity};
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
  if (block.capacity > all->max_block_bytes) return dropped.add(block);
  all->kept.push_back(block);
  all->kept_bytes += block.capacity;
  all->trim([&](Block old) { dropped.add(old); });
}

void let_go_if_unused() noexcept {
  Dropped dropped;
  const auto all = blocks().lock();
  if (std::exchange(all->searches_at_last_look, all->searches_begun) != all->searches_begun) return;
  all->let_go([&](Block block) { dropped.add(block); });
}

void let_go() noexcept {
  Dropped dropped;
  blocks().lock()->let_go([&](Block block) { dropped.add(block); });
}

size_t kept_bytes() noexcept { return blocks().lock()->kept_bytes; }

}  // namespace ruze::core::spare_blocks
