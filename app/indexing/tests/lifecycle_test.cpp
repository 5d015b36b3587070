#include "app/indexing/lifecycle.h"

#include "app/indexing/reconcile.h"
#include "app/indexing/tests/fixture.h"
#include "ruze-platform/file.h"

namespace ruze::app {
namespace {

using Lifecycle = StateFixture;
using test::ok;

TEST_F(Lifecycle, TheIndexIsSavedOnlyWhenLoadedAndChangedAndAFailedSaveIsMadeUpFor) {
  add_file(R"(D:\first)");
  EXPECT_FALSE(ok(save_index_now(*state)));
  state->loaded = true;
  EXPECT_TRUE(ok(save_index_now(*state)));
  EXPECT_FALSE(ok(save_index_now(*state)));

  add_file(R"(D:\second)");
  const std::string before = dir.read(R"(data\index.bin)");
  ok(platform::create_dir(dir / R"(data\index.bin.tmp)"));
  EXPECT_FALSE(save_index_now(*state));
  EXPECT_EQ(dir.read(R"(data\index.bin)"), before);
  ok(platform::remove_dir(dir / R"(data\index.bin.tmp)"));
  EXPECT_TRUE(ok(save_index_now(*state)));

  const auto next = std::make_shared<AppState>(dir / "data", dir / "settings", false);
  load_saved_index(*next);
  next->loaded = true;
  EXPECT_TRUE(next->index.read()->lookup_path(R"(D:\second)"));
  EXPECT_FALSE(ok(save_index_now(*next)));
}

TEST_F(Lifecycle, ShutdownStopsEverythingOnce) {
  state->loaded = true;
  add_file(R"(D:\file)");
  const StopFlag worker = (*state->volume_workers.lock())[R"(d:\)"].stop;
  const StopFlag search = state->results.begin_search().cancelled;
  *state->hotkey_thread.lock() = std::make_unique<desktop::HotkeyThread>();
  state->settings.write()->content.enabled = true;
  start_content_indexer(*state);

  shutdown(*state);
  shutdown(*state);
  start_content_indexer(*state);
  EXPECT_EQ(times_logged("shutting down"), 1);
  EXPECT_TRUE(worker.requested());
  EXPECT_TRUE(search.requested());
  EXPECT_FALSE(*state->hotkey_thread.lock());
  EXPECT_FALSE(state->status_snapshot().content);
  EXPECT_TRUE(dir.has(R"(data\index.bin)"));
}

TEST_F(Lifecycle, VolumesAreLeftAloneBeforeTheLoadAndAfterShutdown) {
  add_file(R"(Q:\on a drive that is gone)");
  reconcile_volumes(*state);
  state->loaded = true;
  shutdown(*state);
  reconcile_volumes(*state);
  EXPECT_TRUE(indexed(R"(Q:\on a drive that is gone)"));
  EXPECT_THAT(state->settings.read()->drives, testing::IsEmpty());
  EXPECT_THAT(desktop->events("index-status"), testing::IsEmpty());
}

}  // namespace
}  // namespace ruze::app
