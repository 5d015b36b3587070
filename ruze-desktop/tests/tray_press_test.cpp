#include "ruze-desktop/tray_press.h"

#include <gtest/gtest.h>

#include <vector>

namespace ruze::desktop {
namespace {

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
    for (const OnScreen window : from_front) seen += "OSX"[static_cast<int>(window)];
    EXPECT_EQ(was_in_front_at_press(from_front), in_front) << seen;
  }
}

}  // namespace
}  // namespace ruze::desktop
