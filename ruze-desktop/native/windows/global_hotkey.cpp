#include "ruze-desktop/native/global_hotkey.h"

#include <windows.h>

#include "ruze-platform/os_error.h"

namespace ruze::desktop {

Result<> listen_for_hotkey(Hotkey hotkey, const std::function<void(StopListening)>& on_registered,
                           const std::function<void()>& on_press) {
  constexpr int HOTKEY_ID = 1;
  MSG message{};
  // Gives this thread the message queue that the request to stop is posted to.
  PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
  if (!RegisterHotKey(nullptr, HOTKEY_ID, hotkey.modifiers | MOD_NOREPEAT, hotkey.key)) {
    return fail(platform::last_os_error());
  }
  on_registered([thread = GetCurrentThreadId()] { PostThreadMessageW(thread, WM_QUIT, 0, 0); });
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_HOTKEY) on_press();
  }
  UnregisterHotKey(nullptr, HOTKEY_ID);
  return {};
}

}  // namespace ruze::desktop
