#include "ruze-platform/memory.h"

#include <malloc.h>

namespace ruze::platform {

// The heap takes each block of about a megabyte or more from the system, and frees it to it.
void give_large_blocks_back() {}

// The C runtime's heap knows the size that each block was asked for.
size_t block_size(const void* block) { return _msize(const_cast<void*>(block)); }

}  // namespace ruze::platform
