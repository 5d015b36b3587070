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

bool was_in_front_at_press(std::span<const OnScreen> from_front) {
  const auto seen =
      std::ranges::find_if(from_front, [](OnScreen window) { return window != OnScreen::Shell; });
  // Only the shell's own windows may lie above ours.
  return seen != from_front.end() && *seen == OnScreen::Ours;
}

bool is_shell_window_class(std::string_view class_name) {
  return std::ranges::find(SHELL_WINDOW_CLASSES, class_name) != SHELL_WINDOW_CLASSES.end();
}

}  // namespace ruze::desktop
