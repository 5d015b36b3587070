#include "app/logger.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "ruze-base/file_time.h"
#include "ruze-base/panic.h"
#include "ruze-platform/clock.h"
#include "ruze-platform/path.h"

namespace ruze::app {
namespace {

constexpr log::Target LOG{"krv_duvoro::logger"};

// The program's own targets are written up to Info, all others up to Warn.
constexpr std::string_view OWN_PREFIXES[] = {"krv", "ruze_core", "ruze_fs", "rozi_rorodoz"};

PanicHook previous_panic_hook = nullptr;

void panic_hook(std::string_view description) {
  LOG.error("panic: {}", description);
  previous_panic_hook(description);
}

}  // namespace

std::string format_log_time(int64_t file_time, int32_t utc_offset_minutes) {
  using namespace std::chrono;
  const milliseconds since_1970((std::max(file_time, UNIX_EPOCH_TICKS) - UNIX_EPOCH_TICKS) /
                                TICKS_PER_MILLISECOND);
  const sys_time<milliseconds> local(since_1970 + minutes(utc_offset_minutes));
  const sys_days midnight = floor<days>(local);
  const year_month_day date(midnight);
  const hh_mm_ss time(local - midnight);
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03}", static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                     time.hours().count(), time.minutes().count(), time.seconds().count(),
                     time.subseconds().count());
}

Logger& Logger::init(const std::string& data_folder, int32_t utc_offset_minutes) {
  // Never destroyed: threads may still log while the process ends.
  static Logger* const logger = [&] {
    auto* made = new Logger(data_folder, utc_offset_minutes);
    log::set_sink(made);
    previous_panic_hook = set_panic_hook(panic_hook);
    return made;
  }();
  return *logger;
}

Logger::Logger(const std::string& data_folder, int32_t utc_offset_minutes)
    : path_(platform::join_path(data_folder, "log.txt")),
      previous_path_(platform::join_path(data_folder, "log.1.txt")),
      utc_offset_minutes_(utc_offset_minutes) {
  open_log_file(*output_.lock());
}

bool Logger::enabled(log::Level level, std::string_view target) const {
  const bool is_own =
      std::ranges::any_of(OWN_PREFIXES, [&](auto prefix) { return target.starts_with(prefix); });
  return level <= (is_own ? log::Level::Info : log::Level::Warn);
}

void Logger::log(log::Level level, std::string_view target, std::string_view message) {
  if (!enabled(level, target)) return;
  const std::string time = format_log_time(platform::current_file_time(), utc_offset_minutes_);
  const std::string line =
      fmt::format("{} {:<5} [{}] {}\r\n", time, log::level_name(level), target, message);
  const auto output = output_.lock();
  if (output->file && output->size + line.size() > MAX_FILE_SIZE) rotate(*output);
  if (output->file && output->file->write_all(line)) output->size += line.size();
}

void Logger::flush() { const auto waits_for_a_running_write = output_.lock(); }

void Logger::open_log_file(Output& output) const {
  auto opened = platform::File::open(path_, platform::File::Mode::Append);
  if (!opened) {
    std::fputs(fmt::format("KRV Duvoro: cannot open log {}: {}\n", path_, opened.error()).c_str(),
               stderr);
    return;
  }
  output.size = opened->size().value_or(0);
  output.file = std::move(*opened);
}

void Logger::rotate(Output& output) const {
  output.file.reset();
  (void)platform::rename(path_, previous_path_);
  open_log_file(output);
}

}  // namespace ruze::app
