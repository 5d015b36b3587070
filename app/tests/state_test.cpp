#include "app/indexing/tests/fixture.h"
#include "app/lookup.h"

namespace ruze::app {
namespace {

using State = StateFixture;
using Texts = std::vector<std::string>;

TEST_F(State, TheNewestQueryGoesToTheFrontOfTheHistory) {
  Texts full, shifted = {"new"};
  for (int i = 0; i < 50; ++i) full.push_back(std::to_string(i));
  shifted.insert(shifted.end(), full.begin(), full.end() - 1);
  const struct {
    Texts before;
    std::string query;
    Texts after;
  } cases[] = {
      {{"b", "a", "c"}, "b", {"b", "a", "c"}},
      {{"b"}, " \t", {"b"}},
      {{"b", "a", "c"}, "a", {"a", "b", "c"}},
      {{"Report"}, "  report ", {"report", "Report"}},
      {full, "new", shifted},
  };
  state->record_history();  // without any result
  for (const auto& [before, query, after] : cases) {
    state->settings.write()->history = before;
    state->results.push_result_set({.query = query});
    state->record_history();
    EXPECT_EQ(state->settings.read()->history, after) << query;
    const Texts stored = SettingsFile(dir / "settings").load().history;
    EXPECT_EQ(stored, before == after ? Texts() : after) << query;
  }
}

TEST_F(State, OverlappingSavesLeaveTheNewestSettingsOnTheDisk) {
  for (int round = 0; round < 10; ++round) {
    {
      std::vector<std::jthread> savers;
      for (int saver = 0; saver < 6; ++saver) {
        savers.emplace_back([&] {
          ++state->settings.write()->content.max_file_mb;
          state->save_settings();
        });
      }
    }
    ASSERT_EQ(SettingsFile(dir / "settings").load().content.max_file_mb,
              state->settings.read()->content.max_file_mb);
  }
  EXPECT_THAT(log.lines(), testing::IsEmpty());
}

TEST_F(State, ASettingsFolderThatCannotBeMadeIsLogged) {
  dir.write("settings", "a file stands in the way");
  state->save_settings();
  EXPECT_TRUE(log.contains("ERROR [krv_duvoro::state] saving settings failed: "));
}

TEST_F(State, TheStatusListsVolumesByLowerCasedRootAndLeavesOutAbsentErrors) {
  add_file(R"(D:\a\b.txt)");
  add_file(R"(E:\has no status.txt)");
  state->update_volume_status(R"(D:\)", [](VolumeStatus& status) { status.progress = NAN; });
  state->update_volume_status(R"(d:\)", [](VolumeStatus& status) { status.scanned = 7; });
  state->update_volume_status(R"(\\Server\share\)", [](VolumeStatus& status) {
    status = {status.root, core::VolumeKind::Smb, 0, VolumeState::Error, 0.5, 0, "gone"};
  });
  state->refresh_volume_status();
  EXPECT_EQ(
      json::to_text(state->status_snapshot()),
      R"({"elevated":false,"volumes":[)"
      R"({"root":"\\\\Server\\share\\","kind":"smb","entries":0,"state":"error","progress":0.5,)"
      R"("scanned":0,"error":"gone"},)"
      R"({"root":"D:\\","kind":"walk","entries":3,"state":"scanning","progress":null,"scanned":7}],)"
      R"("content":{"running":false,"queued":0,"done":0,"failed":0,"docs":0,"current":"",)"
      R"("enabled":false},"totalEntries":5})");
}

TEST_F(State, ProgressIsSentAtMostFourTimesASecond) {
  const struct {
    platform::Duration after;
    Emit mode;
    size_t sent;
  } steps[] = {
      {0ms, Emit::Throttled, 1},   {100ms, Emit::Throttled, 1}, {0ms, Emit::Forced, 2},
      {249ms, Emit::Throttled, 2}, {1ms, Emit::Throttled, 3},
  };
  for (const auto& [after, mode, sent] : steps) {
    clock.advance(after);
    state->emit_status(mode);
    EXPECT_EQ(desktop->events("index-status").size(), sent);
  }
}

TEST_F(State, ALenientLookupForgivesBlanksAndBackslashes) {
  add_file(R"(C:\Users\a.txt)");
  const std::pair<std::string, std::string> cases[] = {
      {R"(  c:\users )", R"(C:\Users)"},
      {R"(C:\Users\\)", R"(C:\Users)"},
      {"C:", R"(C:\)"},
      {" ", ""},
      {R"(\\)", ""},
      {R"(C:\Nobody\)", ""},
  };
  const auto index = state->index.read();
  for (const auto& [path, found] : cases) {
    EXPECT_EQ(index->entry_path(lookup_path_lenient(*index, path).value_or(core::NO_ENTRY)), found)
        << path;
  }
}

}  // namespace
}  // namespace ruze::app
