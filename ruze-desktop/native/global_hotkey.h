// A key combination that reaches this program whichever window has the focus. Any thread.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "ruze-base/result.h"
#include "ruze-desktop/desktop.h"

namespace ruze::desktop {

// Starts the thread that holds the hotkey and waits until it does. `on_press` runs on that thread,
// once however long the keys are held, and must not wait for another.
Result<std::unique_ptr<HotkeyThread>> start_hotkey_thread(std::string_view text, Hotkey hotkey,
                                                          std::function<void()> on_press);

// The system's side. Registers the hotkey for the calling thread, hands out the function with which
// another thread makes it return, and reports presses until then. The error has the system's code.
using StopListening = std::function<void()>;
Result<> listen_for_hotkey(Hotkey hotkey, const std::function<void(StopListening)>& on_registered,
                           const std::function<void()>& on_press);

}  // namespace ruze::desktop
