#include "ruze-platform/clock.h"

#include <algorithm>
#include <thread>

namespace ruze::platform {

Instant Clock::now() const { return std::chrono::steady_clock::now(); }

void Clock::sleep_for(Duration duration) const { std::this_thread::sleep_for(duration); }

bool Clock::sleep_unless_stopped(Duration duration, const StopFlag& stop, Duration step) const {
  const Instant end = now() + duration;
  while (!stop.requested()) {
    const Duration left = end - now();
    if (left <= Duration::zero()) return true;
    sleep_for(std::min(left, step));
  }
  return false;
}

const Clock& real_clock() {
  // Never destroyed: threads may still look at it while the process ends.
  static const Clock* const clock = new Clock;
  return *clock;
}

}  // namespace ruze::platform
