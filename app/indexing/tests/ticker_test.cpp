#include "app/indexing/ticker.h"

#include "app/indexing/tests/fixture.h"
#include "ruze-core/support/spare_blocks.h"
#include "ruze-platform/file.h"

namespace ruze::app {
namespace {

class Ticking : public StateFixture {
 protected:
  void pass(platform::Duration duration) {
    for (; duration > 0ms; duration -= 100ms) {
      clock.advance(100ms);
      ticker.tick();
    }
  }
  void change() { add_file(fmt::format(R"(D:\Docs\{}.dat)", ++changes_)); }
  size_t announcements() const { return desktop->events("index-changed").size(); }

  Ticker ticker{*state, 0};

 private:
  int changes_ = 0;
};

TEST_F(Ticking, AChangeIsAnnouncedOnceItIsQuietEvenWhenItCameBeforeTheFirstTick) {
  change();
  pass(500ms);
  EXPECT_EQ(announcements(), 0);
  pass(100ms);
  const std::string event =
      fmt::format(R"({{"generation":{}}})", state->index.read()->generation());
  EXPECT_THAT(desktop->events("index-changed"), testing::ElementsAre(event));
  pass(10s);
  EXPECT_EQ(announcements(), 1);
}

TEST_F(Ticking, ConstantChangesAreAnnouncedEveryTwoSecondsAndTheLastCountIsSent) {
  state->update_volume_status(R"(D:\)", [](VolumeStatus&) {});
  for (int step = 0; step < 90; ++step) {
    change();
    pass(100ms);
  }
  EXPECT_EQ(announcements(), 4);
  pass(10s);
  EXPECT_EQ(announcements(), 5);
  const std::vector<std::string> statuses = desktop->events("index-status");
  ASSERT_EQ(statuses.size(), 5);
  EXPECT_THAT(statuses.back(), testing::HasSubstr(R"("entries":92,)"));
}

TEST_F(Ticking, ALockedIndexHoldsUpNothingButItsOwnAnnouncement) {
  change();
  {
    const IndexChange busy(*state);
    state->content_sync_requested = true;
    std::jthread([&] { pass(1s); }).join();
    EXPECT_FALSE(state->content_sync_requested);
    EXPECT_EQ(announcements(), 0);
  }
  pass(600ms);
  EXPECT_EQ(announcements(), 1);
}

TEST_F(Ticking, AChangedIndexIsSavedEveryTenMinutesAndAFailureWaitsAsLong) {
  state->loaded = true;
  change();
  const std::string obstacle = dir.write("data");
  pass(600s - 100ms);
  EXPECT_EQ(times_logged("periodic index save failed: "), 0);
  pass(100ms);
  EXPECT_EQ(times_logged("ERROR [krv_duvoro::indexer] periodic index save failed: "), 1);

  test::ok(platform::remove_file(obstacle));
  pass(600s - 100ms);
  EXPECT_FALSE(dir.has(R"(data\index.bin)"));
  pass(100ms);
  EXPECT_TRUE(dir.has(R"(data\index.bin)"));
  pass(600s);
  EXPECT_EQ(times_logged("index saved in"), 1);
}

TEST_F(Ticking, ContentSyncsKeepThirtySecondsApartAndTheStatusComesEveryTwo) {
  state->settings.write()->content = {.enabled = true, .folders = {R"(D:\Docs)"}};
  start_content_indexer(*state);
  pass(100ms);  // finds no root in the index, and so does not count
  change();
  for (int request = 0; request < 3; ++request) {
    state->content_sync_requested = true;
    pass(10s);
  }
  EXPECT_EQ(times_logged("content sync: 0 files under 1 root(s)"), 1);
  pass(100ms);
  EXPECT_EQ(times_logged("content sync: "), 2);
  pass(60s);
  EXPECT_EQ(times_logged("content sync: "), 2);
  EXPECT_EQ(desktop->events("index-status").size(), 45);
}

TEST_F(Ticking, MemoryKeptForSearchesGoesBackAMinuteOrTwoAfterTheLast) {
  namespace blocks = core::spare_blocks;
  const auto search_and_drop_a_list = [] {
    blocks::note_search(size_t{1} << 20);
    blocks::give(blocks::take(size_t{4} << 20), size_t{4} << 20);
  };
  pass(10s);
  search_and_drop_a_list();
  pass(50s);
  EXPECT_GT(blocks::kept_bytes(), 0u);
  search_and_drop_a_list();
  pass(60s);
  EXPECT_GT(blocks::kept_bytes(), 0u);
  pass(60s);
  EXPECT_EQ(blocks::kept_bytes(), 0u);
}

}  // namespace
}  // namespace ruze::app
