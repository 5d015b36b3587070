#include "ruze-desktop/native/windows/messages.h"

#include "ruze-base/panic.h"
#include "ruze-platform/os_error.h"
#include "ruze-platform/windows/wide.h"

namespace ruze::desktop {

namespace {

void dispatch(const MSG& message) {
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

}  // namespace

void dispatch_next_message() {
  MSG message{};
  if (GetMessageW(&message, nullptr, 0, 0) > 0) dispatch(message);
}

void dispatch_next_message(std::chrono::steady_clock::time_point deadline) {
  MSG message{};
  while (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(left.count()), QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
  }
  if (message.message != WM_QUIT) dispatch(message);
}

HICON program_icon(int size_metric) {
  constexpr int FIRST_ICON = 1;
  const int size = GetSystemMetrics(size_metric);
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(FIRST_ICON),
                                       IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

std::wstring main_window_class(std::string_view package_name) {
  return platform::to_wide(package_name);
}

UINT show_request_message(std::string_view package_name) {
  return RegisterWindowMessageW((main_window_class(package_name) + L"-show").c_str());
}

MessageWindow::~MessageWindow() {
  stop_handling_messages();
  if (window_) DestroyWindow(window_);
}

void MessageWindow::stop_handling_messages() {
  if (window_) SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
}

Result<> MessageWindow::create_window(const std::wstring& class_name, const std::wstring& title,
                                      DWORD style) {
  const WNDCLASSEXW window_class{
      .cbSize = sizeof window_class,
      .lpfnWndProc = procedure,
      .hInstance = GetModuleHandleW(nullptr),
      .hIcon = program_icon(SM_CXICON),
      .hCursor = LoadCursorW(nullptr, IDC_ARROW),
      .hbrBackground = GetSysColorBrush(COLOR_WINDOW),
      .lpszClassName = class_name.c_str(),
      .hIconSm = program_icon(SM_CXSMICON),
  };
  if (!RegisterClassExW(&window_class)) return fail(platform::last_os_error());
  window_ = CreateWindowExW(0, class_name.c_str(), title.c_str(), style, 0, 0, 0, 0, nullptr,
                            nullptr, window_class.hInstance, nullptr);
  if (!window_) return fail(platform::last_os_error());
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  return {};
}

LRESULT CALLBACK MessageWindow::procedure(HWND window, UINT message, WPARAM word, LPARAM detail) {
  if (auto* self = reinterpret_cast<MessageWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
    const auto answer =
        catch_panic("thread 'main'", [&] { return self->on_message(message, word, detail); });
    if (answer && *answer) return **answer;
  }
  return DefWindowProcW(window, message, word, detail);
}

}  // namespace ruze::desktop
