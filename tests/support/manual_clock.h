// A clock that stands still until the test moves it.
#pragma once

#include <atomic>
#include <thread>

#include "ruze-platform/clock.h"

namespace ruze::test {

class ManualClock : public platform::Clock {
 public:
  platform::Instant now() const override { return platform::Instant(elapsed_.load()); }

  // Returns after a moment, whatever was asked: a loop that sleeps in steps keeps looking at its
  // stop flag and its deadlines, and sees only the time that the test has let pass.
  void sleep_for(platform::Duration /*duration*/) const override {
    ++sleeps_;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  void advance(platform::Duration duration) { elapsed_ = elapsed_.load() + duration; }

  // How often anybody has slept: lets a test wait until a loop has come round.
  uint64_t sleeps() const { return sleeps_; }

 private:
  std::atomic<platform::Duration> elapsed_{std::chrono::hours(1)};
  mutable std::atomic<uint64_t> sleeps_ = 0;
};

}  // namespace ruze::test
