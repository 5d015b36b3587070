// Windows' windows as C++ objects, and the moving of their messages. Main thread only.
#pragma once

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "ruze-base/result.h"

namespace ruze::desktop {

// Waits for one message of this thread and has its window handle it.
void dispatch_next_message();
// The same, waiting no later than `deadline`.
void dispatch_next_message(std::chrono::steady_clock::time_point deadline);

// The icon resource of the program, at the size that a metric such as SM_CXICON gives.
HICON program_icon(int size_metric);

// The class of the main window, by which another instance finds it.
std::wstring main_window_class(std::string_view package_name);

// The message by which another start asks the main window to show itself.
UINT show_request_message(std::string_view package_name);

// Owns a top-level window, which starts hidden, and hands its messages to `on_message`.
class MessageWindow {
 public:
  MessageWindow() = default;
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;
  virtual ~MessageWindow();

 protected:
  Result<> create_window(const std::wstring& class_name, const std::wstring& title = {},
                         DWORD style = WS_OVERLAPPED);
  HWND window() const { return window_; }
  void stop_handling_messages();

  // Nothing leaves the message to the system. A panic is caught and does the same.
  virtual std::optional<LRESULT> on_message(UINT message, WPARAM word, LPARAM detail) = 0;

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM word, LPARAM detail);

  HWND window_ = nullptr;
};

}  // namespace ruze::desktop
