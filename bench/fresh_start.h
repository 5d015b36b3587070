// Figures that a user meets once per start of the program (a scan, a walk, a load of the index):
// each is taken in a process of its own, this measurement started afresh with the program's own
// allocator setting, and given as the median and the worst of several starts.
#pragma once

#include <fmt/core.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/measure.h"
#include "ruze-base/strings.h"
#include "ruze-platform/environment.h"
#include "ruze-platform/file.h"
#include "ruze-platform/process.h"

namespace ruze::bench {

// What one start measured, by name: milliseconds, or a count.
using Timings = std::map<std::string, double>;
using Start = std::function<Timings(const std::vector<std::string>& arguments)>;

inline constexpr std::string_view START = "--start";

// Runs `starts[NAME]` when this process was started by `start_fresh` as `--start NAME ARGS...
// RESULT`, writes its timings to RESULT and answers true.
inline bool run_start(int argc, char** argv, const std::map<std::string, Start>& starts) {
  const std::vector<std::string> words = platform::process_arguments(argc, argv);
  if (words.size() < 4 || words[1] != START) return false;
  const std::vector<std::string> arguments(words.begin() + 3, words.end() - 1);
  std::string lines;
  for (const auto& [name, value] : starts.at(words[2])(arguments)) {
    lines += fmt::format("{} {}\n", name, value);
  }
  if (!platform::write_file(words.back(), lines)) throw std::runtime_error("cannot write timings");
  return true;
}

// The timings of `name` with `arguments`, in a new process of this measurement.
inline Timings start_fresh(const std::string& name, std::vector<std::string> arguments) {
  static int starts = 0;
  const std::string result = fmt::format("{}/duvoro-bench-{}-{}.txt", platform::temp_folder(),
                                         platform::current_process_id(), ++starts);
  arguments.insert(arguments.begin(), {std::string(START), name});
  arguments.push_back(result);
  auto process = platform::Process::spawn(platform::current_executable().value(), arguments);
  if (!process || process->wait().value_or(1) != 0) {
    throw std::runtime_error(fmt::format("the start {} failed", name));
  }
  const std::string text = platform::read_file(result).value();
  Timings timings;
  for (const std::string_view line : split(text, '\n')) {
    const auto space = line.find(' ');
    if (space != std::string_view::npos) {
      timings[std::string(line.substr(0, space))] = std::stod(std::string(line.substr(space + 1)));
    }
  }
  (void)platform::remove_file(result);
  return timings;
}

// The spread of one timing over several starts.
inline Spread spread(const std::vector<Timings>& starts, const std::string& name) {
  std::vector<double> values;
  for (const Timings& start : starts) values.push_back(start.at(name));
  return spread(std::move(values));
}

}  // namespace ruze::bench
