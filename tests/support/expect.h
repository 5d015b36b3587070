// Checking `Result`s and waiting for conditions in tests.
#pragma once

#include <chrono>
#include <source_location>
#include <stdexcept>
#include <string>
#include <thread>

#include "ruze-base/result.h"

namespace ruze::test {

// The value of a result that must be one. An error ends the test with its message.
template <class T>
T ok(Result<T> result, std::source_location where = std::source_location::current()) {
  if (!result) {
    throw std::runtime_error(
        fmt::format("{}:{}: {}", where.file_name(), where.line(), result.error()));
  }
  return detail::take_value(result);
}

// The full message of a result's error, or "(no error)".
template <class T>
std::string error_of(const Result<T>& result) {
  return result ? "(no error)" : result.error().full();
}

// Whether `condition` comes true before a deadline that only a failing test reaches.
template <class Condition>
[[nodiscard]] bool eventually(Condition condition,
                              std::chrono::seconds timeout = std::chrono::seconds(60)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace ruze::test
