#include "ruze-desktop/native/tray.h"

#include "ruze-desktop/native/windows/messages.h"
// After <windows.h>, which they do not include themselves.
#include <dwmapi.h>
#include <shellapi.h>
#include <windowsx.h>

#include <chrono>
#include <vector>

#include "ruze-desktop/log.h"
#include "ruze-desktop/tray_press.h"
#include "ruze-platform/os_error.h"
#include "ruze-platform/windows/wide.h"

namespace ruze::desktop {
namespace {

// Explorer may not be up yet at sign-in, or may time out under load: the icon is added again at
// this interval until it is there, and whenever the taskbar is made again.
constexpr UINT ADD_AGAIN_EVERY_MS = 2000;
// How many windows below the foreground one are looked at: a desktop holds hundreds of hidden ones.
constexpr int MOST_WINDOWS_LOOKED_AT = 4096;

bool is_on_screen(HWND window) {
  RECT area{};
  DWORD cloaked = 0;  // why it is cloaked, when it is
  // A cloaked window, such as a suspended app's, counts as visible but shows nothing.
  if (SUCCEEDED(DwmGetWindowAttribute(window, DWMWA_CLOAKED, &cloaked, sizeof cloaked)) &&
      cloaked) {
    return false;
  }
  return IsWindowVisible(window) && !IsIconic(window) && GetWindowRect(window, &area) &&
         !IsRectEmpty(&area);
}

OnScreen kind_of(HWND window, HWND ours) {
  if (window == ours || GetAncestor(window, GA_ROOTOWNER) == ours) return OnScreen::Ours;
  wchar_t name[64] = {};
  GetClassNameW(window, name, std::size(name));
  return is_shell_window_class(platform::from_wide(name)) ? OnScreen::Shell : OnScreen::Other;
}

// What the user sees of the window: without the invisible borders by which it is resized, which
// lie over its neighbours.
ScreenArea area_of(HWND window) {
  RECT area{};
  if (FAILED(DwmGetWindowAttribute(window, DWMWA_EXTENDED_FRAME_BOUNDS, &area, sizeof area))) {
    GetWindowRect(window, &area);
  }
  return {area.left, area.top, area.right, area.bottom};
}

bool is_see_through(HWND window) {
  constexpr LONG_PTR SEE_THROUGH = WS_EX_LAYERED | WS_EX_TRANSPARENT;
  return (GetWindowLongPtrW(window, GWL_EXSTYLE) & SEE_THROUGH) == SEE_THROUGH;
}

// The foreground window, then those on screen below it, down to the first of ours.
std::vector<WindowAtPress> windows_from_front(HWND ours) {
  std::vector<WindowAtPress> seen;
  HWND window = GetForegroundWindow();
  for (int looked_at = 0; window && looked_at < MOST_WINDOWS_LOOKED_AT; ++looked_at) {
    if (seen.empty() || is_on_screen(window)) {
      seen.push_back({kind_of(window, ours), area_of(window), is_see_through(window)});
      if (seen.back().kind == OnScreen::Ours) break;
    }
    window = GetWindow(window, GW_HWNDNEXT);
  }
  return seen;
}

bool saw_ours_in_front(HWND ours) {
  // Else every window of the desktop would be looked at in vain.
  if (!is_on_screen(ours)) return false;
  return was_in_front_at_press(windows_from_front(ours), area_of(ours));
}

class NotificationIcon : public Tray, private MessageWindow {
 public:
  NotificationIcon(HWND main_window, std::vector<MenuItem> items, OnClick on_click)
      : main_window_(main_window), items_(std::move(items)), on_click_(std::move(on_click)) {}

  ~NotificationIcon() override {
    if (added_) Shell_NotifyIconW(NIM_DELETE, &icon_);
  }

  Result<> open(const AppContext& context) {
    TRY(create_window(platform::to_wide(context.package_name) + L"-tray"));
    // Or an elevated process would not hear that the taskbar has restarted.
    ChangeWindowMessageFilterEx(window(), taskbar_created_, MSGFLT_ALLOW, nullptr);
    icon_.hWnd = window();
    icon_.hIcon = program_icon(SM_CXSMICON);
    platform::to_wide(context.title).copy(icon_.szTip, std::size(icon_.szTip) - 1);
    add();
    return {};
  }

 private:
  static constexpr UINT ICON_EVENT = WM_APP;
  static constexpr UINT_PTR ADD_AGAIN = 1;
  static constexpr size_t FIRST_ITEM_ID = 1;

  std::optional<LRESULT> on_message(UINT message, WPARAM word, LPARAM detail) override {
    if (message == taskbar_created_) {
      add();
    } else if (message == WM_TIMER && word == ADD_AGAIN) {
      add();
    } else if (message == ICON_EVENT) {
      on_icon_event(LOWORD(detail), {GET_X_LPARAM(word), GET_Y_LPARAM(word)});
    } else if (message == WM_COMMAND && word - FIRST_ITEM_ID < items_.size()) {
      items_[word - FIRST_ITEM_ID].on_chosen();
    }
    return std::nullopt;
  }

  // With version 4 the shell says what the user did, and `anchor` is where the icon is.
  void on_icon_event(UINT event, POINT anchor) {
    switch (event) {
      case WM_LBUTTONDOWN:  // the shell's window is in front by now, but the overflow may close
        in_front_at_press_ = saw_ours_in_front(main_window_);
        break;
      case NIN_SELECT:
        on_click_(std::exchange(in_front_at_press_, std::nullopt)
                      .value_or(saw_ours_in_front(main_window_)));
        break;
      case NIN_KEYSELECT:  // Enter or Space on the icon
        if (key_selections_.is_new_press(platform::real_clock().now(),
                                         std::chrono::milliseconds(GetDoubleClickTime()))) {
          on_click_(saw_ours_in_front(main_window_));
        }
        break;
      case WM_CONTEXTMENU:  // the right button, the menu key or Shift+F10
        open_menu(anchor);
        break;
      default:
        break;
    }
  }

  // An icon without version 4 would hear of the mouse alone, as older shells tell it.
  void add() {
    added_ = Shell_NotifyIconW(NIM_ADD, &icon_);
    const Error error = platform::last_os_error();
    // A time-out may come after the icon was added: then it can be changed.
    added_ = added_ || Shell_NotifyIconW(NIM_MODIFY, &icon_);
    if (added_) {
      icon_.uVersion = NOTIFYICON_VERSION_4;
      Shell_NotifyIconW(NIM_SETVERSION, &icon_);
      KillTimer(window(), ADD_AGAIN);
      if (std::exchange(told_of_failure_, false)) LOG.info("tray icon added");
    } else {
      if (!std::exchange(told_of_failure_, true)) {
        LOG.warn("tray icon not added yet ({}); trying again", error);
      }
      SetTimer(window(), ADD_AGAIN, ADD_AGAIN_EVERY_MS, nullptr);
    }
  }

  void open_menu(POINT anchor) {
    HMENU menu = CreatePopupMenu();
    for (size_t i = 0; i < items_.size(); ++i) {
      AppendMenuW(menu, MF_STRING, FIRST_ITEM_ID + i, platform::to_wide(items_[i].text).c_str());
    }
    // Only the menu of the foreground window closes on a click elsewhere.
    SetForegroundWindow(window());
    const UINT side = GetSystemMetrics(SM_MENUDROPALIGNMENT) ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
    const bool by_keyboard = track_menu(menu, anchor, TPM_RIGHTBUTTON | TPM_BOTTOMALIGN | side);
    // Without a message after it, the menu opened next may not close on a click elsewhere.
    PostMessageW(window(), WM_NULL, 0, 0);
    DestroyMenu(menu);
    // The keyboard came from the notification area, and goes back there.
    if (by_keyboard) Shell_NotifyIconW(NIM_SETFOCUS, &icon_);
  }

  // Shows the menu until it closes, and tells whether a key closed it. The menu's own loop takes
  // its input, which only a message filter of this thread sees.
  bool track_menu(HMENU menu, POINT anchor, UINT flags) {
    last_menu_input_was_key = false;
    HHOOK filter = SetWindowsHookExW(WH_MSGFILTER, note_menu_input, nullptr, GetCurrentThreadId());
    TrackPopupMenu(menu, flags, anchor.x, anchor.y, 0, window(), nullptr);
    if (filter) UnhookWindowsHookEx(filter);
    return filter && last_menu_input_was_key;
  }

  static LRESULT CALLBACK note_menu_input(int code, WPARAM word, LPARAM detail) {
    const auto& message = *reinterpret_cast<const MSG*>(detail);
    if (code == MSGF_MENU) {
      if (message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST) {
        last_menu_input_was_key = true;
      } else if (message.message >= WM_MOUSEFIRST && message.message <= WM_MOUSELAST) {
        last_menu_input_was_key = false;
      }
    }
    return CallNextHookEx(nullptr, code, word, detail);
  }

  // The filter has no data of its own; menus of the main thread come one at a time.
  static inline bool last_menu_input_was_key = false;

  const HWND main_window_;
  const std::vector<MenuItem> items_;
  const OnClick on_click_;
  std::optional<bool> in_front_at_press_;
  KeySelections key_selections_;
  bool added_ = false;
  bool told_of_failure_ = false;
  const UINT taskbar_created_ = RegisterWindowMessageW(L"TaskbarCreated");
  NOTIFYICONDATAW icon_{.cbSize = sizeof icon_,
                        .uID = 1,
                        // Version 4 hides the standard tooltip unless asked for it.
                        .uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP,
                        .uCallbackMessage = ICON_EVENT};
};

}  // namespace

Result<std::unique_ptr<Tray>> Tray::create(const AppContext& context, WindowHandle window,
                                           std::vector<MenuItem> menu, OnClick on_click) {
  auto tray = std::make_unique<NotificationIcon>(static_cast<HWND>(window), std::move(menu),
                                                 std::move(on_click));
  TRY(tray->open(context));
  return tray;
}

}  // namespace ruze::desktop
