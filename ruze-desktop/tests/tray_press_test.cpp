#include "ruze-desktop/tray_press.h"

#include <gtest/gtest.h>

#include <vector>

namespace ruze::desktop {
namespace {

const ScreenArea OURS{100, 100, 900, 700};

TEST(TrayPress, TheWindowWasInFrontWhenOnlyTheShellLayAboveIt) {
  using enum OnScreen;
  const struct {
    std::vector<OnScreen> from_front;
    bool in_front;
  } cases[] = {
      {{Ours}, true},
      // Pressed on the taskbar, or in the overflow above it.
      {{Shell, Ours}, true},
      {{Shell, Shell, Ours}, true},
      // Another program's window was what the user saw.
      {{Shell, Other, Ours}, false},
      {{Other, Ours}, false},
      {{Other}, false},
      // Nothing but the shell on screen, or no foreground window at all.
      {{Shell}, false},
      {{}, false},
  };
  for (const auto& [from_front, in_front] : cases) {
    std::string seen;
    std::vector<WindowAtPress> windows;
    for (const OnScreen window : from_front) {
      seen += "OSX"[static_cast<int>(window)];
      windows.push_back({window, OURS});
    }
    EXPECT_EQ(was_in_front_at_press(windows, OURS), in_front) << seen;
  }
}

TEST(TrayPress, OnlyAWindowOverOursHidesIt) {
  using enum OnScreen;
  const WindowAtPress taskbar{Shell, {0, 1040, 1920, 1080}};
  const WindowAtPress ours{Ours, OURS};
  const struct {
    const char* what;
    std::vector<WindowAtPress> from_front;
    bool in_front;
  } cases[] = {
      {"an always-on-top window beside it", {taskbar, {Other, {900, 100, 1300, 700}}, ours}, true},
      {"one below it", {taskbar, {Other, {100, 700, 900, 800}}, ours}, true},
      {"one over a corner", {taskbar, {Other, {890, 690, 1300, 900}}, ours}, false},
      {"one inside it", {taskbar, {Other, {300, 300, 400, 400}}, ours}, false},
      {"a capture overlay over the whole screen",
       {taskbar, {Other, {0, 0, 1920, 1080}, true}, ours},
       true},
      {"a window that lets the mouse through, then one over it",
       {taskbar, {Other, {0, 0, 1920, 1080}, true}, {Other, {0, 0, 500, 500}}, ours},
       false},
      // The foreground had the keyboard, wherever it is.
      {"another program in the foreground", {{Other, {1000, 0, 1200, 50}}, ours}, false},
  };
  for (const auto& [what, from_front, in_front] : cases) {
    EXPECT_EQ(was_in_front_at_press(from_front, OURS), in_front) << what;
  }
}

TEST(TrayPress, EnterToldTwiceIsOnePress) {
  using namespace std::chrono_literals;
  const platform::Instant start{100s};
  const struct {
    const char* what;
    std::vector<std::chrono::milliseconds> told_at;
    std::vector<bool> new_press;
  } cases[] = {
      {"Enter", {0ms, 2ms}, {true, false}},
      {"Space, then Space again", {0ms, 800ms}, {true, true}},
      {"Enter, then Enter again", {0ms, 1ms, 900ms, 901ms}, {true, false, true, false}},
      {"at the double-click time", {0ms, 500ms}, {true, false}},
      {"just past it", {0ms, 501ms}, {true, true}},
  };
  for (const auto& [what, told_at, new_press] : cases) {
    KeySelections selections;
    std::vector<bool> seen;
    for (const auto at : told_at) seen.push_back(selections.is_new_press(start + at, 500ms));
    EXPECT_EQ(seen, new_press) << what;
  }
}

}  // namespace
}  // namespace ruze::desktop
