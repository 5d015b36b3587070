#include "ruze-desktop/page_recovery.h"

#include <gtest/gtest.h>

#include <vector>

namespace ruze::desktop {
namespace {

using namespace std::chrono_literals;
using Action = PageRecovery::Action;
using enum PageRecovery::Action;

const platform::Instant START{1000s};

// What a recovery does at each report of one kind, made so long after `START`.
std::vector<Action> actions_at(Action (PageRecovery::*report)(platform::Instant),
                               const std::vector<platform::Duration>& times) {
  PageRecovery recovery;
  std::vector<Action> taken;
  for (const platform::Duration at : times) taken.push_back((recovery.*report)(START + at));
  return taken;
}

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
    EXPECT_EQ(actions_at(&PageRecovery::on_render_exit, exits), actions) << what;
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

TEST(PageRecovery, HungReportsFarApartAreNotOneHang) {
  const struct {
    const char* what;
    std::vector<platform::Duration> reports;
    std::vector<Action> actions;
  } cases[] = {
      {"every few seconds", {0s, 5s, 10s}, {Wait, Wait, Reload}},
      {"at the gap", {0s, 10s, 20s}, {Wait, Wait, Reload}},
      // A busy moment, and another an hour later: the user's query stays.
      {"two, then one an hour later", {0s, 5s, 3600s}, {Wait, Wait, Wait}},
      {"each just past the gap", {0s, 11s, 22s, 33s}, {Wait, Wait, Wait, Wait}},
      {"a new count after a pause", {0s, 5s, 60s, 65s, 70s}, {Wait, Wait, Wait, Wait, Reload}},
  };
  for (const auto& [what, reports, actions] : cases) {
    EXPECT_EQ(actions_at(&PageRecovery::on_unresponsive, reports), actions) << what;
  }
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
