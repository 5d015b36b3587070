#include "app/updater/background_check.h"

#include <gmock/gmock.h>

#include "app/updater/tests/site.h"
#include "ruze-platform/file.h"
#include "ruze-platform/thread.h"
#include "tests/support/expect.h"
#include "tests/support/fake_desktop.h"
#include "tests/support/log_capture.h"
#include "tests/support/manual_clock.h"

namespace ruze::app::updater {
namespace {

using namespace std::chrono_literals;
using test::eventually;
using test::ok;
using testing::ElementsAre;
using testing::HasSubstr;

class BackgroundCheck : public testing::Test {
 protected:
  void SetUp() override {
    site.publish({});
    state->set_app_handle(desktop);
    thread = ok(platform::Thread::spawn("", [this] {
      update_check_loop(*state, site.updater);
      ended = true;
    }));
    checks_within(0s);
  }

  // A loop that missed the shutdown would hang every test here.
  void TearDown() override {
    state->shutting_down.request();
    thread.reset();
  }

  // Lets that much time pass and the loop come round. Every check writes one record.
  size_t checks_within(platform::Duration time) {
    const size_t records = log.lines().size();
    clock.advance(time);
    const uint64_t sleeps = clock.sleeps();
    EXPECT_TRUE(eventually([&] { return ended || clock.sleeps() >= sleeps + 2; }));
    return log.lines().size() - records;
  }

  bool next_check_is_in(platform::Duration time) {
    return checks_within(time - 1s) == 0 && checks_within(1s) == 1;
  }

  Site site;
  test::ManualClock clock;
  std::shared_ptr<AppState> state =
      std::make_shared<AppState>(site.dir.path(), site.dir.path(), false, clock);
  std::shared_ptr<test::FakeDesktop> desktop = std::make_shared<test::FakeDesktop>();
  test::LogCapture log;
  std::atomic<bool> ended = false;
  std::optional<platform::Thread> thread;
};

TEST_F(BackgroundCheck, RunsAfter30SecondsThenEvery6HoursAndAnnouncesEachFind) {
  EXPECT_TRUE(next_check_is_in(30s));
  EXPECT_TRUE(desktop->events("update-available").empty());

  site.publish({feed_entry("0.3.0")});
  EXPECT_TRUE(next_check_is_in(6h));
  EXPECT_TRUE(next_check_is_in(6h));
  const std::string offer = json::to_text(site.updater.check());
  EXPECT_THAT(desktop->events("update-available"), ElementsAre(offer, offer));
}

TEST_F(BackgroundCheck, RetriesAFailureAfter30Minutes) {
  site.break_feed();
  EXPECT_TRUE(next_check_is_in(30s));
  EXPECT_TRUE(next_check_is_in(30min));
  site.publish({});
  EXPECT_TRUE(next_check_is_in(30min));
  EXPECT_TRUE(next_check_is_in(6h));
  EXPECT_TRUE(desktop->events("update-available").empty());
}

TEST_F(BackgroundCheck, LooksAtTheSettingOnlyWhenDue) {
  state->settings.write()->auto_update = false;
  EXPECT_EQ(checks_within(30s), 0);
  state->settings.write()->auto_update = true;
  EXPECT_TRUE(next_check_is_in(6h));
}

TEST_F(BackgroundCheck, WaitsWhileAnInstallationRuns) {
  site.updater.update_in_progress = true;
  EXPECT_EQ(checks_within(1h), 0);
  site.updater.update_in_progress = false;
  EXPECT_TRUE(eventually([&] { return log.contains("up to date"); }));
  EXPECT_TRUE(next_check_is_in(6h));
}

TEST_F(BackgroundCheck, EndsForACopyThatIsNotInstalled) {
  ok(platform::remove_file(site.manifest));
  checks_within(30s);
  EXPECT_TRUE(ended);
  EXPECT_THAT(log.lines(), ElementsAre(HasSubstr("background checks are off")));
}

}  // namespace
}  // namespace ruze::app::updater
