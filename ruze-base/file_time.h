// Windows file times: ticks of 100 ns since 1601-01-01 UTC. Any thread.
#pragma once

#include <cstdint>

namespace ruze {

inline constexpr int64_t TICKS_PER_MILLISECOND = 10'000;
inline constexpr int64_t TICKS_PER_SECOND = 10'000'000;
inline constexpr int64_t UNIX_EPOCH_TICKS = 116'444'736'000'000'000;

}  // namespace ruze
