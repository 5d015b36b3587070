// Time. Code with a schedule takes a `Clock&`, so that a test can skip ahead. Any thread.
#pragma once

#include <chrono>
#include <cstdint>

#include "ruze-base/stop_flag.h"

namespace ruze::platform {

using Instant = std::chrono::steady_clock::time_point;
using Duration = std::chrono::steady_clock::duration;

// The real clock, unless a test overrides it.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual Instant now() const;
  virtual void sleep_for(Duration duration) const;

  // Sleeps, looking at `stop` every `step`. False when that ended the sleep.
  bool sleep_unless_stopped(Duration duration, const StopFlag& stop,
                            Duration step = std::chrono::milliseconds(100)) const;
};

const Clock& real_clock();

// The time of day, as precise as the system has it: a file time.
int64_t current_file_time();

// The local time's offset from UTC now, in minutes east; 0 when the system does not tell.
int32_t local_time_offset_minutes();

}  // namespace ruze::platform
