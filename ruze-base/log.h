// The logging front end. Any thread may log; records made while no sink is installed are dropped.
//
//   constexpr log::Target LOG{"ruze_fs::walk"};
//   LOG.warn("cannot list {}: {}", path, error);
#pragma once

#include <fmt/core.h>

#include <string_view>

namespace ruze::log {

// Most severe first.
enum class Level { Error, Warn, Info, Debug, Trace };

// "ERROR", "WARN", "INFO", "DEBUG" or "TRACE".
std::string_view level_name(Level level);

class Sink {
 public:
  virtual ~Sink() = default;
  virtual bool enabled(Level level, std::string_view target) const = 0;
  virtual void log(Level level, std::string_view target, std::string_view message) = 0;
  // Waits until every record handed in so far is written.
  virtual void flush() {}
};

// Installs the process-wide sink (or none) and returns the previous one. A sink must outlive every
// thread that may log to it.
Sink* set_sink(Sink* sink);
void flush();

// The name that a module's records carry.
struct Target {
  std::string_view name;

  template <class... Args>
  void error(fmt::format_string<Args...> format, Args&&... args) const {
    write(Level::Error, format, fmt::make_format_args(args...));
  }
  template <class... Args>
  void warn(fmt::format_string<Args...> format, Args&&... args) const {
    write(Level::Warn, format, fmt::make_format_args(args...));
  }
  template <class... Args>
  void info(fmt::format_string<Args...> format, Args&&... args) const {
    write(Level::Info, format, fmt::make_format_args(args...));
  }
  template <class... Args>
  void debug(fmt::format_string<Args...> format, Args&&... args) const {
    write(Level::Debug, format, fmt::make_format_args(args...));
  }

  // Formats the message only when the sink wants the record.
  void write(Level level, fmt::string_view format, fmt::format_args args) const;
};

}  // namespace ruze::log
