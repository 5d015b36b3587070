#include "app/updater/commands.h"

#include <gmock/gmock.h>

#include "app/updater/tests/site.h"
#include "tests/support/expect.h"
#include "tests/support/fake_desktop.h"
#include "tests/support/log_capture.h"

namespace ruze::app::updater {
namespace {

using test::error_of;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

// A successful installation ends the process; tests/updater/ shows it with real processes.
TEST(InstallUpdate, AFailureIsLoggedAndReportedAndTheProgramRunsOn) {
  Site site;
  const auto state = std::make_shared<AppState>(site.dir.path(), site.dir.path(), false);
  const auto desktop = std::make_shared<test::FakeDesktop>();
  state->set_app_handle(desktop);
  const test::LogCapture log;

  site.updater.update_in_progress = true;
  EXPECT_EQ(error_of(install_update(*state, site.updater)), "update already in progress");
  EXPECT_TRUE(site.updater.update_in_progress);
  EXPECT_THAT(log.lines(), IsEmpty());
  site.updater.update_in_progress = false;

  site.publish({});
  EXPECT_EQ(error_of(install_update(*state, site.updater)), "no update available");
  // The feed names a package that it does not hold.
  site.publish({feed_entry("0.3.0")});
  const std::string missing = error_of(install_update(*state, site.updater));
  EXPECT_THAT(missing, StartsWith("cannot fetch a.zip: "));
  EXPECT_THAT(log.lines(),
              ElementsAre("ERROR [krv_duvoro::updater] update failed: no update available",
                          "INFO [krv_duvoro::updater] update: downloading 0.3.0",
                          "ERROR [krv_duvoro::updater] update failed: " + missing));
  // No 100: that is sent only once the package is in.
  EXPECT_THAT(desktop->events("update-progress"), ElementsAre(R"({"percent":0})"));
  EXPECT_FALSE(site.updater.update_in_progress);
  EXPECT_FALSE(state->shutting_down.requested());
  EXPECT_THAT(desktop->actions(), IsEmpty());
}

}  // namespace
}  // namespace ruze::app::updater
