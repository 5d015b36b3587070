// Whether the user saw the main window in front when they pressed the tray icon. Pressing an icon
// makes a window of the shell the foreground one before the icon hears of it: the taskbar, or the
// overflow of hidden icons, which the user opened long before the press. What the user saw in front
// is then the first window below it that covers part of ours: an always-on-top window elsewhere on
// the screen, or an overlay that lets the mouse through, does not hide it. Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "ruze-platform/clock.h"

namespace ruze::desktop {

// A top-level window on screen at the press.
enum class OnScreen {
  Ours,   // the main window, or one that it owns
  Shell,  // a taskbar or an overflow of the notification area
  Other,
};

// Where a window is on the screen, in pixels; `right` and `bottom` lie just outside it.
struct ScreenArea {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool meets(const ScreenArea& other) const;
};

struct WindowAtPress {
  OnScreen kind;
  ScreenArea area;
  // Layered and transparent to the mouse: drawn over what lies below, but never in the way.
  bool see_through = false;
};

// `from_front`: the foreground window, then the windows on screen below it, nearest first.
// `ours`: the main window's area. The foreground window counts wherever it is: it had the keyboard.
bool was_in_front_at_press(std::span<const WindowAtPress> from_front, const ScreenArea& ours);

// Whether windows of this class belong to the shell's notification area: the taskbars and the
// overflows of hidden icons, of Windows 10 and of Windows 11.
bool is_shell_window_class(std::string_view class_name);

// The shell tells of Enter on an icon twice, and of Space once. A key selection within the
// double-click time of the one before it is the same press. Main thread only.
class KeySelections {
 public:
  bool is_new_press(platform::Instant now, platform::Duration double_click_time);

 private:
  std::optional<platform::Instant> last_;
};

}  // namespace ruze::desktop
