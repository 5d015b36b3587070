/*
 * Runs the commands through the shared fixture and checks what they ask of the desktop, what they
 * answer and what they leave on disk. The desktop records its actions as text, and its `outcome`
 * decides whether they succeed, which lets the tests play through refusals.
 */
#include "app/commands/tests/command_test.h"
#include "app/settings/settings_json.h"
#include "tests/support/log_capture.h"

namespace ruze::app {
namespace {

using Actions = CommandTest;

TEST_F(Actions, ItemsReachTheDesktopAsPathsAndTheQueryTheHistory) {
  const core::EntryId file = add("C:\\Ąžuolas\\a b.txt");
  // 999 names no entry and 0 is the volume's root. The first is dropped, the second appears as its
  // path, and the repeated file stays in twice.
  const json::Value args = {{"ids", {file, 999, 0, file}}};
  for (const auto* command : {"open_item", "reveal_item", "properties", "copy_paths"}) {
    call("duvoro", {{"query", fmt::format(" {} ", command)}});
    EXPECT_EQ(text_of(command, args), "null");
  }
  const std::string paths = "C:\\Ąžuolas\\a b.txt|C:\\|C:\\Ąžuolas\\a b.txt";
  EXPECT_EQ(desktop->actions(), (Texts{"open " + paths, "reveal " + paths, "properties " + paths,
                                       "copy " + replace_all(paths, "|", "\r\n")}));

  desktop->outcome = []() -> Result<> { return fail("cannot open it"); };
  call("duvoro", {{"query", "reveal_item"}});
  EXPECT_EQ(text_of("open_item", args), "error: cannot open it");
  // The queries are kept trimmed, newest first. The repeated one moves to the front instead of
  // appearing twice, although the action after it failed.
  EXPECT_EQ(test::ok(settings_from_json_text(folder.read("settings\\settings.json"))).history,
            (Texts{"reveal_item", "copy_paths", "properties", "open_item"}));
}

TEST_F(Actions, CopyingTakesAsManyPathsAsThePageReports) {
  const json::Value args = {{"ids", std::vector<uint32_t>(100'001, 0)}};
  call("copy_paths", args);
  call("open_item", args);
  // Every path here is the root and holds one C, so counting that letter counts the paths.
  EXPECT_EQ(std::ranges::count(desktop->actions().at(0), 'C'), 100'000);
  EXPECT_EQ(std::ranges::count(desktop->actions().at(1), 'C'), 1000);
}

TEST_F(Actions, ElevationSavesFirstAndExitsOnlyWhenItSucceeded) {
  state->loaded = true;
  folder.write("data\\other");
  desktop->outcome = []() -> Result<> { return fail("declined"); };
  EXPECT_EQ(text_of("restart_elevated"), "error: declined");
  EXPECT_TRUE(folder.has("data\\index.bin"));

  const test::LogCapture log;
  add("C:\\new");
  // Creates a folder where the temporary file should go, so the save fails. The restart goes ahead
  // and the failure is logged.
  folder.write("data\\index.bin.tmp\\in the way");
  desktop->outcome = [] { return Result<>(); };
  EXPECT_EQ(text_of("restart_elevated"), "null");
  EXPECT_TRUE(log.contains("ERROR [krv_duvoro::commands] save before elevation failed: "));
  // Two attempts but one exit: the declined one leaves the application running.
  EXPECT_EQ(desktop->actions(), (Texts{"relaunch elevated", "relaunch elevated", "exit 0"}));
}

TEST_F(Actions, SavedSettingsAreInForceEvenWhenTheyCannotBeWritten) {
  json::Value settings = call("get_settings");
  settings["hotkey"] = " Ctrl+Alt+Space ";
  // A member the program does not know must survive the round trip.
  settings["future"] = {1, 2};
  const json::Value saved = call("save_settings", {{"settings", settings}});
  EXPECT_EQ(saved["hotkey"], "Ctrl+Alt+Space");
  EXPECT_EQ(saved["future"], settings["future"]);
  EXPECT_EQ(test::ok(json::parse(folder.read("settings\\settings.json"))), saved);
  // Once trimmed, the hotkey equals the one in force, so it is not set up again.
  EXPECT_EQ(desktop->actions(), Texts{});

  folder.write("settings\\settings.json.tmp\\in the way");
  settings["hotkey"] = "Ctrl+F2";
  EXPECT_THAT(text_of("save_settings", {{"settings", settings}}), testing::StartsWith("error: "));
  EXPECT_EQ(desktop->actions(), Texts{"hotkey Ctrl+F2"});
  EXPECT_EQ(call("get_settings")["hotkey"], "Ctrl+F2");
  // The file still holds the earlier record while the new one is already in use.
  EXPECT_EQ(test::ok(json::parse(folder.read("settings\\settings.json"))), saved);
}

}  // namespace
}  // namespace ruze::app
