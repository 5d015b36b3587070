#include "ruze-desktop/native/window.h"

#include <dwmapi.h>

#include <algorithm>
#include <string_view>

#include "ruze-desktop/native/windows/messages.h"
#include "ruze-desktop/native/windows/webview.h"

namespace ruze::desktop {
namespace {

constexpr DWORD STYLE = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

// The size with the frame, in the pixels of the window's monitor.
POINT outer_size(HWND window, Size inner) {
  const UINT dpi = GetDpiForWindow(window);
  const auto scaled = [dpi](int length) { return MulDiv(length, dpi, USER_DEFAULT_SCREEN_DPI); };
  RECT outer{0, 0, scaled(inner.width), scaled(inner.height)};
  AdjustWindowRectExForDpi(&outer, STYLE, FALSE, 0, dpi);
  return {outer.right - outer.left, outer.bottom - outer.top};
}

void place(HWND window, const RECT& area) {
  SetWindowPos(window, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// On a screen that is too small, the window shrinks: its title bar must stay within reach.
void centre(HWND window, Size inner) {
  MONITORINFO monitor{.cbSize = sizeof monitor};
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& screen = monitor.rcWork;
  const POINT wanted = outer_size(window, inner);
  const LONG width = std::min(wanted.x, screen.right - screen.left);
  const LONG height = std::min(wanted.y, screen.bottom - screen.top);
  const LONG left = (screen.left + screen.right - width) / 2;
  const LONG top = (screen.top + screen.bottom - height) / 2;
  place(window, {left, top, left + width, top + height});
}

// Windows gives a dark frame only to a window that asks for it.
void follow_colour_theme(HWND window) {
  constexpr DWORD USE_DARK_FRAME = 20;
  DWORD light = 1, size = sizeof light;
  RegGetValueW(HKEY_CURRENT_USER,
               LR"(Software\Microsoft\Windows\CurrentVersion\Themes\Personalize)",
               L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
  const BOOL dark = light == 0;
  DwmSetWindowAttribute(window, USE_DARK_FRAME, &dark, sizeof dark);
}

class MainWindow : public Window, private MessageWindow {
 public:
  MainWindow(const AppContext& context, Handlers handlers)
      : minimum_size_(context.minimum_size),
        show_request_(show_request_message(context.package_name)),
        on_close_request_(std::move(handlers.on_close_request)),
        on_failure_(std::move(handlers.on_failure)),
        webview_(context, std::move(handlers.on_message), [this](Webview::Loss why) {
          PostMessageW(window(), START_WEBVIEW_AGAIN, static_cast<WPARAM>(why), 0);
        }) {}
  // Closing the webview can still send the window messages.
  ~MainWindow() override { stop_handling_messages(); }

  Result<> open(const AppContext& context, std::string_view profile_folder) {
    TRY(webview_.start_runtime(profile_folder));
    TRY(create_window(main_window_class(context.package_name), platform::to_wide(context.title),
                      STYLE));
    // Another start asks for the window with a message, which an elevated instance would not
    // hear from a normal one without this.
    ChangeWindowMessageFilterEx(window(), show_request_, MSGFLT_ALLOW, nullptr);
    centre(window(), context.size);
    follow_colour_theme(window());
    show();
    TRY(webview_.open(window()));
    webview_.take_focus();
    return {};
  }

  void show() override { ShowWindow(window(), SW_SHOW); }
  void hide() override { ShowWindow(window(), SW_HIDE); }
  void unminimize() override {
    if (is_minimized()) ShowWindow(window(), SW_RESTORE);
  }
  void set_focus() override { SetForegroundWindow(window()); }

  bool is_visible() const override { return IsWindowVisible(window()); }
  bool is_minimized() const override { return IsIconic(window()); }
  bool is_focused() const override { return GetForegroundWindow() == window(); }

  void send_to_page(const std::string& message) override { webview_.send_to_page(message); }
  WindowHandle handle() const override { return window(); }

 private:
  // Posted once the runtime's browser process has gone, which took the webview with it, or the
  // page has been given up; the reason is the `Webview::Loss` in `wParam`.
  static constexpr UINT START_WEBVIEW_AGAIN = WM_APP;

  std::optional<LRESULT> on_message(UINT message, WPARAM word, LPARAM detail) override {
    if (message == show_request_) {
      show();
      unminimize();
      set_focus();
      return 0;
    }
    switch (message) {
      case START_WEBVIEW_AGAIN:
        start_webview_again(static_cast<Webview::Loss>(word));
        return 0;
      case WM_CLOSE:
        on_close_request_();
        return 0;
      case WM_WINDOWPOSCHANGED:  // moved, resized, shown, hidden or minimised
        webview_.fit_to(window());
        webview_.parent_moved();
        return std::nullopt;
      case WM_SETFOCUS:
        webview_.take_focus();
        return 0;
      case WM_GETMINMAXINFO:
        reinterpret_cast<MINMAXINFO*>(detail)->ptMinTrackSize = outer_size(window(), minimum_size_);
        return 0;
      case WM_DPICHANGED:
        place(window(), *reinterpret_cast<const RECT*>(detail));
        return 0;
      case WM_SETTINGCHANGE:
        follow_colour_theme(window());
        return std::nullopt;
      default:
        return std::nullopt;
    }
  }

  void start_webview_again(Webview::Loss why) {
    if (const Result<> started = webview_.start_again(window(), why); !started) {
      on_failure_(started.error());
    } else if (is_focused()) {
      webview_.take_focus();
    }
  }

  const Size minimum_size_;
  const UINT show_request_;
  const std::function<void()> on_close_request_;
  const std::function<void(const Error&)> on_failure_;
  Webview webview_;
};

}  // namespace

Result<std::unique_ptr<Window>> Window::create(const AppContext& context,
                                               std::string_view profile_folder, Handlers handlers) {
  auto window = std::make_unique<MainWindow>(context, std::move(handlers));
  TRY(window->open(context, profile_folder));
  return window;
}

}  // namespace ruze::desktop
