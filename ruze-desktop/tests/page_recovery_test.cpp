#include "ruze-desktop/page_recovery.h"

#include <gtest/gtest.h>

#include <vector>

namespace ruze::desktop {
namespace {

using namespace std::chrono_literals;
using Action = PageRecovery::Action;
using enum PageRecovery::Action;

const platform::Instant START{1000s};

TEST(PageRecovery, APageThatKeepsEndingWithinAMinuteIsGivenUp) {
  const struct {
    const char* what;
    std::vector<platform::Duration> exits;
    std::vector<Action> actions;
  } cases[] = {
      {"three in a minute", {0s, 10s, 20s}, {Reload, Reload, StartAgain}},
      {"the first has left the minute", {0s, 30s, 60s}, {Reload, Reload, Reload}},
      {"just inside it", {0s, 30s, 59s}, {Reload, Reload, StartAgain}},
      // Once given up, the count starts afresh.
      {"six at once",
       {0s, 1s, 2s, 3s, 4s, 5s},
       {Reload, Reload, StartAgain, Reload, Reload, StartAgain}},
  };
  for (const auto& [what, exits, actions] : cases) {
    PageRecovery recovery;
    std::vector<Action> taken;
    for (const platform::Duration at : exits) taken.push_back(recovery.on_render_exit(START + at));
    EXPECT_EQ(taken, actions) << what;
  }
}

TEST(PageRecovery, AHungPageIsLoadedAgainAfterSeveralReportsInARow) {
  PageRecovery recovery;
  std::vector<Action> taken;
  const auto report = [&](int times) {
    for (int i = 0; i < times; ++i) taken.push_back(recovery.on_unresponsive(START));
  };
  report(2);
  recovery.on_page_alive();  // it answered in between: the count starts again
  report(3);
  EXPECT_EQ(taken, (std::vector{Wait, Wait, Wait, Wait, Reload}));

  // A page that hangs at every load is lost as one that ends is.
  taken.clear();
  report(HUNG_REPORTS_BEFORE_RELOAD);
  EXPECT_EQ(recovery.on_render_exit(START + 1s), StartAgain);
  EXPECT_EQ(taken.back(), Reload);
}

TEST(PageRecovery, AWebviewMadeAgainStartsAfresh) {
  PageRecovery recovery;
  recovery.on_render_exit(START);
  recovery.on_render_exit(START);
  recovery.on_unresponsive(START);
  recovery.on_unresponsive(START);
  recovery.on_started_again();
  EXPECT_EQ(recovery.on_render_exit(START), Reload);
  EXPECT_EQ(recovery.on_unresponsive(START), Wait);
}

}  // namespace
}  // namespace ruze::desktop
