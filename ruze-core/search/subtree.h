// Everything below a folder as a bit set, for scopes, exclusions and infolder:. Any thread that
// holds the index for reading.
#pragma once

#include "ruze-core/index/slab.h"

namespace ruze::core::duvoro {

// Adds the entries below the live entry `top`, but not itself, to `set`, which has room for all
// slots.
void mark_subtree(const Slab& slab, EntryId top, BitSet& set);

}  // namespace ruze::core::duvoro
