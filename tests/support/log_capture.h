// Collects the log records up to Info, from every thread, until the end of the scope.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "ruze-base/guarded.h"
#include "ruze-base/log.h"

namespace ruze::test {

class LogCapture : log::Sink {
 public:
  LogCapture() : previous_(log::set_sink(this)) {}
  ~LogCapture() override { log::set_sink(previous_); }

  // Each as "WARN [target] message".
  std::vector<std::string> lines() const { return *lines_.lock(); }

  bool contains(std::string_view text) const {
    return std::ranges::any_of(*lines_.lock(), [&](auto& line) { return line.contains(text); });
  }

 private:
  bool enabled(log::Level level, std::string_view /*target*/) const override {
    return level <= log::Level::Info;
  }
  void log(log::Level level, std::string_view target, std::string_view message) override {
    lines_.lock()->push_back(fmt::format("{} [{}] {}", log::level_name(level), target, message));
  }

  Guarded<std::vector<std::string>> lines_;
  log::Sink* previous_;
};

}  // namespace ruze::test
