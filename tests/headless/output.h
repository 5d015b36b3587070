// The host's standard output: one JSON object per line. Any thread.
#pragma once

#include <mutex>
#include <string>

#include "ruze-base/json/writer.h"
#include "ruze-platform/process.h"

namespace ruze::headless {

// Starts a line with the member that says what kind of line it is.
template <class T>
json::Writer line_of(std::string_view key, const T& value) {
  json::Writer line;
  line.begin_object().member(key, value);
  return line;
}

inline void send(json::Writer line) {
  static std::mutex whole_lines;
  const std::string text = line.end_object().take() + '\n';
  const std::lock_guard lock(whole_lines);
  platform::write_standard_output(text);
}

}  // namespace ruze::headless
