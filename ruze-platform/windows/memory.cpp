#include "ruze-platform/memory.h"

namespace ruze::platform {

// The heap takes each block of about a megabyte or more from the system, and frees it to it.
void give_large_blocks_back() {}

}  // namespace ruze::platform
