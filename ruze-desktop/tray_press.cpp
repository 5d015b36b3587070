#include "ruze-desktop/tray_press.h"

#include <algorithm>
#include <array>

namespace ruze::desktop {
namespace {

constexpr std::array<std::string_view, 5> SHELL_WINDOW_CLASSES{
    "Shell_TrayWnd",                        // the taskbar
    "Shell_SecondaryTrayWnd",               // the taskbar of another monitor
    "NotifyIconOverflowWindow",             // the hidden icons, Windows 10
    "TopLevelWindowForOverflowXamlIsland",  // the hidden icons, Windows 11
    "__winex11_standalone_tray",            // Wine without a notification area: one icon each
};

}  // namespace

bool ScreenArea::meets(const ScreenArea& other) const {
  return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
}

bool was_in_front_at_press(std::span<const WindowAtPress> from_front, const ScreenArea& ours) {
  // The first window that tells: ours, or another one that the user saw instead of it.
  const auto tells = [&](const WindowAtPress& window) {
    switch (window.kind) {
      case OnScreen::Ours:
        return true;
      case OnScreen::Shell:
        return false;
      case OnScreen::Other:
        break;
    }
    return &window == from_front.data() || (!window.see_through && window.area.meets(ours));
  };
  const auto seen = std::ranges::find_if(from_front, tells);
  // Only the shell's own windows, and windows that leave ours in sight, may lie above it.
  return seen != from_front.end() && seen->kind == OnScreen::Ours;
}

bool is_shell_window_class(std::string_view class_name) {
  return std::ranges::find(SHELL_WINDOW_CLASSES, class_name) != SHELL_WINDOW_CLASSES.end();
}

bool KeySelections::is_new_press(platform::Instant now, platform::Duration double_click_time) {
  const bool repeated = last_ && now - *last_ <= double_click_time;
  last_ = now;
  return !repeated;
}

}  // namespace ruze::desktop
