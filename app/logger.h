// log.txt: one line for each record, written at once, so nothing is lost when the process dies.
// Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ruze-base/guarded.h"
#include "ruze-base/log.h"
#include "ruze-platform/file.h"

namespace ruze::app {

class Logger : public log::Sink {
 public:
  // Before a line would take log.txt past this size, it becomes log.1.txt.
  static constexpr uint64_t MAX_FILE_SIZE = 5 << 20;

  // The first call makes the logger of the process, installs it and has panics logged.
  static Logger& init(const std::string& data_folder, int32_t utc_offset_minutes);

  Logger(const std::string& data_folder, int32_t utc_offset_minutes);

  bool enabled(log::Level level, std::string_view target) const override;
  void log(log::Level level, std::string_view target, std::string_view message) override;
  void flush() override;

 private:
  struct Output {
    std::optional<platform::File> file;  // none when it cannot be opened
    uint64_t size = 0;
  };

  void open_log_file(Output& output) const;
  void rotate(Output& output) const;

  const std::string path_;
  const std::string previous_path_;
  const int32_t utc_offset_minutes_;
  Guarded<Output> output_;
};

// "2026-03-01 01:30:00.250"
std::string format_log_time(int64_t file_time, int32_t utc_offset_minutes);

}  // namespace ruze::app
