// The log target that all of indexing shares. Any thread.
#pragma once

#include <chrono>
#include <cstdint>

#include "ruze-base/log.h"
#include "ruze-platform/clock.h"

namespace ruze::app {

inline constexpr log::Target INDEXER_LOG{"krv_duvoro::indexer"};

// For the lines that say how long something took.
inline int64_t milliseconds_since(platform::Instant start, const platform::Clock& clock) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - start).count();
}

}  // namespace ruze::app
