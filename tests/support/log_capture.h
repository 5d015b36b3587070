// Collects the log records up to a level, from every thread, until the end of the scope.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "ruze-base/guarded.h"
#include "ruze-base/log.h"

namespace ruze::test {

class LogCapture : log::Sink {
 public:
  explicit LogCapture(log::Level up_to = log::Level::Info)
      : up_to_(up_to), previous_(log::set_sink(this)) {}
  ~LogCapture() override { log::set_sink(previous_); }

  // Each as "WARN [target] message".
  std::vector<std::string> lines() const { return *lines_.lock(); }

  bool contains(std::string_view text) const {
    return std::ranges::any_of(*lines_.lock(), [&](auto& line) { return line.contains(text); });
  }

 private:
  bool enabled(log::Level level, std::string_view /*target*/) const override {
    return level <= up_to_;
  }
  void log(log::Level level, std::string_view target, std::string_view message) override {
    lines_.lock()->push_back(fmt::format("{} [{}] {}", log::level_name(level), target, message));
  }

  Guarded<std::vector<std::string>> lines_;
  log::Level up_to_;
  log::Sink* previous_;
};

}  // namespace ruze::test
