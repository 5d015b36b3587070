// Whether the user saw the main window in front when they pressed the tray icon. On Windows the
// press makes the taskbar the foreground window before the icon hears of it, so by the time a click
// is handled the window has always lost the activation: one that lost it to the taskbar at the
// press still counts as in front. Any thread.
#pragma once

#include <chrono>
#include <optional>

#include "ruze-platform/clock.h"

namespace ruze::desktop {

// When the window last stopped being the active one, and whether the taskbar became it.
struct ActivationLoss {
  platform::Instant when;
  bool to_taskbar = false;
};

// How far apart the loss and the press may reach the window's thread and still be the one press.
// Both arrive at once; a quick user who presses another program's taskbar button and then the icon
// takes longer than this between the two.
inline constexpr platform::Duration SAME_PRESS = std::chrono::milliseconds(200);

// `focused`: the window is the foreground window now.
bool was_in_front_at_press(bool focused, const std::optional<ActivationLoss>& last_loss,
                           platform::Instant pressed);

}  // namespace ruze::desktop
