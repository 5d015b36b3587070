#include "app/shell/desktop_shell.h"

namespace ruze::app {

void show_main_window(desktop::Window& window) {
  window.show();
  window.unminimize();
  window.set_focus();
}

void toggle_main_window(desktop::Window& window, bool in_front) {
  // A window behind another one is not being looked at, and comes forward instead.
  if (window.is_visible() && in_front && !window.is_minimized()) {
    window.hide();
  } else {
    show_main_window(window);
  }
}

bool close_main_window(const AppState& state, desktop::Window& window) {
  const bool to_tray = state.settings.read()->minimize_to_tray;
  if (to_tray) window.hide();
  return !to_tray;
}

}  // namespace ruze::app
