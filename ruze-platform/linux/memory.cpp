#include "ruze-platform/memory.h"

#include <malloc.h>

namespace ruze::platform {
namespace {
// Setting the threshold keeps it there. Blocks this large are few, so the calls cost little.
constexpr int LARGE_BLOCK = 1 << 20;
}  // namespace

void give_large_blocks_back() { mallopt(M_MMAP_THRESHOLD, LARGE_BLOCK); }

size_t block_size(const void* block) { return malloc_usable_size(const_cast<void*>(block)); }

}  // namespace ruze::platform
