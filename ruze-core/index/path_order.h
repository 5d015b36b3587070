// The order of folders by which results are sorted by path. Immutable: any thread.
#pragma once

#include <cstdint>

#include "ruze-core/support/big_vector.h"

namespace ruze::core {

class Index;

// Per slot, a folder's position in a walk of all trees by name, parents first; or NO_RANK.
using PathRanks = BigVector<uint32_t>;

PathRanks compute_path_ranks(const Index& index);

}  // namespace ruze::core
