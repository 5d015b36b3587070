#include "app/logger.h"

#include <gmock/gmock.h>

#include "ruze-base/file_time.h"
#include "ruze-base/panic.h"
#include "tests/support/files.h"

namespace ruze::app {
namespace {

using log::Level;

constexpr size_t TIME_SIZE = std::string_view("2026-01-01 00:00:00.000").size();

TEST(Logger, TimesAreLocal) {
  constexpr int64_t LATE_ON_LEAP_DAY = UNIX_EPOCH_TICKS + 1'709'249'400'007 * TICKS_PER_MILLISECOND;
  EXPECT_EQ(format_log_time(LATE_ON_LEAP_DAY, 0), "2024-02-29 23:30:00.007");
  EXPECT_EQ(format_log_time(LATE_ON_LEAP_DAY, 120), "2024-03-01 01:30:00.007");
  EXPECT_EQ(format_log_time(0, -60), "1969-12-31 23:00:00.000");
}

TEST(Logger, OwnTargetsPassUpToInfoAndOthersUpToWarn) {
  const test::TempDir temp;
  const Logger logger(temp.path(), 0);
  for (const auto* own : {"krv_duvoro", "ruze_core::index", "ruze_fs::mft", "rozi_rorodoz::pdf"}) {
    EXPECT_TRUE(logger.enabled(Level::Info, own)) << own;
    EXPECT_FALSE(logger.enabled(Level::Debug, own)) << own;
  }
  EXPECT_FALSE(logger.enabled(Level::Info, "kr"));
  EXPECT_TRUE(logger.enabled(Level::Warn, "kr"));
}

TEST(Logger, RotatesBeforeALineWouldPassTheLimit) {
  const test::TempDir temp;
  constexpr std::string_view REST = " WARN  [krv] ž\r\n";
  temp.write("log.1.txt", "oldest");
  temp.write("log.txt", std::string(Logger::MAX_FILE_SIZE - TIME_SIZE - REST.size(), '.'));
  Logger logger(temp.path(), 0);

  logger.log(Level::Warn, "krv", "ž");
  EXPECT_EQ(temp.read("log.1.txt"), "oldest");
  logger.log(Level::Error, "krv", "next");
  const std::string previous = temp.read("log.1.txt");
  EXPECT_EQ(previous.size(), Logger::MAX_FILE_SIZE);
  EXPECT_TRUE(previous.ends_with(REST));
  EXPECT_EQ(temp.read("log.txt").substr(TIME_SIZE), " ERROR [krv] next\r\n");
}

TEST(Logger, PanicsAreLogged) {
  const test::TempDir temp;
  Logger::init(temp.path(), 0);
  EXPECT_FALSE(catch_panic("a test", [] { throw std::runtime_error("boom"); }));
  log::set_sink(nullptr);
  EXPECT_EQ(temp.read("log.txt").substr(TIME_SIZE),
            " ERROR [krv_duvoro::logger] panic: in a test: boom\r\n");
}

}  // namespace
}  // namespace ruze::app
