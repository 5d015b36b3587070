// What the tray, the hotkey and the window's close button do to the main window. Main thread, like
// the window itself.
#pragma once

#include "app/state/state.h"
#include "ruze-desktop/native/window.h"

namespace ruze::app {

// Shows it, restores it when minimised, and gives it the focus.
void show_main_window(desktop::Window& window);

// Hides the window when the user is looking at it: it is visible, not minimised, and `in_front`
// (the foreground window as the user saw it when asking); otherwise brings it forward.
void toggle_main_window(desktop::Window& window, bool in_front);

// With `minimize_to_tray` set the window is hidden and the program runs on; otherwise true: the
// program is to end.
bool close_main_window(const AppState& state, desktop::Window& window);

}  // namespace ruze::app
