// Timing and reporting for the measurements. Every figure is printed beside its limit.
#pragma once

#include <fmt/core.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include "ruze-platform/memory.h"

namespace ruze::bench {

// What the program sets before anything else, which every measurement does first too: figures
// taken under other settings are not what a user gets.
inline void configure_as_the_program() { platform::give_large_blocks_back(); }

template <class Work>
double time_ms(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  return std::chrono::duration<double, std::milli>(elapsed).count();
}

// The middle and the largest of several times.
struct Spread {
  double median = 0;
  double worst = 0;
};

inline Spread spread(std::vector<double> values) {
  std::ranges::sort(values);
  return {values[values.size() / 2], values.back()};
}

template <class Work>
double median_ms(int runs, Work&& work) {
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) times.push_back(time_ms(work));
  return spread(std::move(times)).median;
}

inline void heading(std::string_view text) { fmt::print("\n{}\n", text); }

// A figure without a limit, such as a peer's time.
inline void report(std::string_view what, double value, std::string_view unit) {
  fmt::print("  {:<58} {:>10.2f} {}\n", what, value, unit);
  std::fflush(stdout);
}

// `note` follows the verdict, such as where the time went.
inline void report_at_most(std::string_view what, double value, double limit, std::string_view unit,
                           std::string_view note = "") {
  report(what, value,
         fmt::format("{:<6} at most {:g}: {}{}", unit, limit, value <= limit ? "met" : "MISSED",
                     note));
}

inline void report_at_least(std::string_view what, double value, double limit,
                            std::string_view unit) {
  report(what, value,
         fmt::format("{:<6} at least {:g}: {}", unit, limit, value >= limit ? "met" : "MISSED"));
}

}  // namespace ruze::bench
