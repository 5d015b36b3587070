// Whether the user saw the main window in front when they pressed the tray icon. Pressing an icon
// makes a window of the shell the foreground one before the icon hears of it: the taskbar, or the
// overflow of hidden icons, which the user opened long before the press. What the user saw in front
// is then the first window below it. Any thread.
#pragma once

#include <span>
#include <string_view>

namespace ruze::desktop {

// A top-level window on screen at the press.
enum class OnScreen {
  Ours,   // the main window, or one that it owns
  Shell,  // a taskbar or an overflow of the notification area
  Other,
};

// `from_front`: the foreground window, then the windows on screen below it, nearest first.
bool was_in_front_at_press(std::span<const OnScreen> from_front);

// Whether windows of this class belong to the shell's notification area: the taskbars and the
// overflows of hidden icons, of Windows 10 and of Windows 11.
bool is_shell_window_class(std::string_view class_name);

}  // namespace ruze::desktop
