/*
 * Hands records to one process-wide sink, held in an atomic pointer.
 */
#include "ruze-base/log.h"

#include <atomic>

namespace ruze::log {
namespace {
std::atomic<Sink*> installed_sink = nullptr;
}

std::string_view level_name(Level level) {
  // Indexed by `Level`, so the order must match the enum.
  constexpr std::string_view NAMES[] = {"ERROR", "WARN", "INFO", "DEBUG", "TRACE"};
  return NAMES[static_cast<size_t>(level)];
}

Sink* set_sink(Sink* sink) { return installed_sink.exchange(sink); }

void flush() {
  if (Sink* sink = installed_sink.load()) sink->flush();
}

void Target::write(Level level, fmt::string_view format, fmt::format_args args) const {
  // Loaded once, so a concurrent `set_sink` cannot clear it between test and call.
  Sink* sink = installed_sink.load();
  if (sink && sink->enabled(level, name)) sink->log(level, name, fmt::vformat(format, args));
}

}  // namespace ruze::log
