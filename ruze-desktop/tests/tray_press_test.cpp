#include "ruze-desktop/tray_press.h"

#include <gtest/gtest.h>

namespace ruze::desktop {
namespace {

using namespace std::chrono_literals;

TEST(TrayPress, AWindowThatLostTheActivationToTheTaskbarAtThePressWasInFront) {
  const platform::Instant pressed{100s};
  const struct {
    bool focused;
    std::optional<ActivationLoss> loss;
    bool in_front;
  } cases[] = {
      {true, std::nullopt, true},
      {false, std::nullopt, false},
      // Pressing the icon of the active window.
      {false, ActivationLoss{pressed - 5ms, true}, true},
      // The loss handled just after the press, as a busy thread may.
      {false, ActivationLoss{pressed + 20ms, true}, true},
      // Another window came first: the user saw that one in front.
      {false, ActivationLoss{pressed - 5ms, false}, false},
      // The taskbar long ago, and since then perhaps a program that its button brought forward.
      {false, ActivationLoss{pressed - 400ms, true}, false},
      {false, ActivationLoss{pressed - SAME_PRESS, true}, true},
      {false, ActivationLoss{pressed - SAME_PRESS - 1ms, true}, false},
      {false, ActivationLoss{pressed + SAME_PRESS + 1ms, true}, false},
  };
  for (const auto& [focused, loss, in_front] : cases) {
    const auto apart =
        loss ? std::chrono::duration_cast<std::chrono::milliseconds>(pressed - loss->when).count()
             : 0;
    EXPECT_EQ(was_in_front_at_press(focused, loss, pressed), in_front)
        << focused << " " << (loss ? loss->to_taskbar : false) << " " << apart << " ms";
  }
}

}  // namespace
}  // namespace ruze::desktop
