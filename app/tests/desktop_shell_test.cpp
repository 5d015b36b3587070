#include "app/shell/desktop_shell.h"

#include "app/indexing/tests/fixture.h"

namespace ruze::app {
namespace {

// A window of flags, which notes what is done to it.
class FlagWindow : public desktop::Window {
 public:
  bool visible = true, minimized = false, focused = true;
  std::vector<std::string> calls;

  void show() override { act("show", visible, true); }
  void hide() override { act("hide", visible, false); }
  void unminimize() override { act("unminimize", minimized, false); }
  void set_focus() override { act("focus", focused, true); }
  bool is_visible() const override { return visible; }
  bool is_minimized() const override { return minimized; }
  bool is_focused() const override { return focused; }
  void send_to_page(const std::string&) override {}
  desktop::WindowHandle handle() const override { return nullptr; }

 private:
  void act(const char* call, bool& flag, bool value) {
    flag = value;
    calls.emplace_back(call);
  }
};

TEST(DesktopShell, TogglingHidesOnlyTheWindowThatTheUserIsLookingAt) {
  using Calls = std::vector<std::string>;
  const Calls bring_forward{"show", "unminimize", "focus"};
  const struct {
    bool visible, minimized, in_front;
    Calls calls;
  } cases[] = {
      {true, false, true, {"hide"}},
      {true, false, false, bring_forward},  // behind another window
      {true, true, true, bring_forward},
      {false, false, false, bring_forward},
  };
  for (const auto& [visible, minimized, in_front, calls] : cases) {
    FlagWindow window;
    window.visible = visible, window.minimized = minimized;
    toggle_main_window(window, in_front);
    EXPECT_EQ(window.calls, calls) << visible << minimized << in_front;
  }
}

using DesktopShellState = StateFixture;

TEST_F(DesktopShellState, ClosingHidesTheWindowOrEndsTheProgramAsTheSettingSays) {
  for (const bool to_tray : {true, false}) {
    state->settings.write()->minimize_to_tray = to_tray;
    FlagWindow window;
    EXPECT_EQ(close_main_window(*state, window), !to_tray);
    EXPECT_EQ(window.visible, !to_tray);
  }
}

}  // namespace
}  // namespace ruze::app
