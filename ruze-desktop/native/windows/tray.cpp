#include "ruze-desktop/native/tray.h"

#include "ruze-desktop/native/windows/messages.h"
// After <windows.h>, which it does not include itself.
#include <shellapi.h>

#include "ruze-platform/os_error.h"
#include "ruze-platform/windows/wide.h"

namespace ruze::desktop {
namespace {

class NotificationIcon : public Tray, private MessageWindow {
 public:
  NotificationIcon(std::vector<MenuItem> items, OnClick on_click)
      : items_(std::move(items)), on_click_(std::move(on_click)) {}

  ~NotificationIcon() override { Shell_NotifyIconW(NIM_DELETE, &icon_); }

  Result<> open(const AppContext& context) {
    TRY(create_window(platform::to_wide(context.package_name) + L"-tray"));
    // Or an elevated process would not hear that the taskbar has restarted.
    ChangeWindowMessageFilterEx(window(), taskbar_created_, MSGFLT_ALLOW, nullptr);
    icon_.hWnd = window();
    icon_.hIcon = program_icon(SM_CXSMICON);
    platform::to_wide(context.title).copy(icon_.szTip, std::size(icon_.szTip) - 1);
    if (!Shell_NotifyIconW(NIM_ADD, &icon_)) return fail(platform::last_os_error());
    return {};
  }

 private:
  static constexpr UINT ICON_EVENT = WM_APP;
  static constexpr size_t FIRST_ITEM_ID = 1;

  std::optional<LRESULT> on_message(UINT message, WPARAM word, LPARAM detail) override {
    if (message == taskbar_created_) {
      Shell_NotifyIconW(NIM_ADD, &icon_);
    } else if (message == ICON_EVENT && detail == WM_LBUTTONDOWN) {
      pressed_ = std::chrono::steady_clock::now();
    } else if (message == ICON_EVENT && detail == WM_LBUTTONUP) {
      on_click_(std::exchange(pressed_, std::nullopt).value_or(std::chrono::steady_clock::now()));
    } else if (message == ICON_EVENT && detail == WM_RBUTTONUP) {
      open_menu();
    } else if (message == WM_COMMAND && word - FIRST_ITEM_ID < items_.size()) {
      items_[word - FIRST_ITEM_ID].on_chosen();
    }
    return std::nullopt;
  }

  void open_menu() {
    HMENU menu = CreatePopupMenu();
    for (size_t i = 0; i < items_.size(); ++i) {
      AppendMenuW(menu, MF_STRING, FIRST_ITEM_ID + i, platform::to_wide(items_[i].text).c_str());
    }
    POINT pointer{};
    GetCursorPos(&pointer);
    // Only the menu of the foreground window closes on a click elsewhere.
    SetForegroundWindow(window());
    TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_BOTTOMALIGN, pointer.x, pointer.y, 0, window(),
                   nullptr);
    // Without a message after it, the menu opened next may not close on a click elsewhere.
    PostMessageW(window(), WM_NULL, 0, 0);
    DestroyMenu(menu);
  }

  const std::vector<MenuItem> items_;
  const OnClick on_click_;
  std::optional<platform::Instant> pressed_;
  const UINT taskbar_created_ = RegisterWindowMessageW(L"TaskbarCreated");
  NOTIFYICONDATAW icon_{.cbSize = sizeof icon_,
                        .uID = 1,
                        .uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP,
                        .uCallbackMessage = ICON_EVENT};
};

}  // namespace

Result<std::unique_ptr<Tray>> Tray::create(const AppContext& context, std::vector<MenuItem> menu,
                                           OnClick on_click) {
  auto tray = std::make_unique<NotificationIcon>(std::move(menu), std::move(on_click));
  TRY(tray->open(context));
  return tray;
}

}  // namespace ruze::desktop
