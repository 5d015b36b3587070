// The memory of this process.
#pragma once

#include <cstddef>

namespace ruze::platform {

// Lets every large block of memory come from the system and go back to it when it is freed. Left
// to itself, glibc's allocator learns from each large block freed to keep blocks up to that size in
// the heaps of the threads, where the holes left by a scan's records stay after it: a drive
// scanned again then looks like a leak. Windows' heap gives large blocks back by itself. Called
// once, at the start.
void give_large_blocks_back();

// The bytes that a block from `malloc` really takes, which may be more than were asked for. The
// same block always gives the same answer, so that what is counted when it is made can be taken
// back when it is freed. Any thread.
size_t block_size(const void* block);

}  // namespace ruze::platform
