// Windows' structure for a file time, as a number.
#pragma once

#include <windows.h>

#include <cstdint>

namespace ruze::platform {

inline int64_t ticks(const FILETIME& time) {
  return static_cast<int64_t>(uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime);
}

}  // namespace ruze::platform
