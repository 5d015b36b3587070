// An application with a window: joins the window, the tray, the page's bridge and the system's
// services. It is made on the main thread and lives until the process ends. What it has from
// `Desktop` is for any thread; the rest, and every handler, belongs to the main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ruze-base/json/value.h"
#include "ruze-desktop/app_context.h"
#include "ruze-desktop/desktop.h"
#include "ruze-desktop/native/tray.h"
#include "ruze-desktop/native/window.h"

namespace ruze::desktop {

class Application : public Desktop {
 public:
  // Takes a result's JSON text, or the error. Any thread.
  using Reply = std::move_only_function<void(Result<std::string>)>;

  struct Handlers {
    // A call from the page. Must not wait.
    std::function<void(std::string_view command, const json::Value& args, Reply)> on_command;
    // The window stays as it is unless the handler hides it or asks for the exit.
    std::function<void(Application&)> on_close_request;
    std::function<void(Application&)> on_hotkey;
    // The window can no longer show the page: the program is to tell the user and end.
    std::function<void(Application&, const Error&)> on_window_failure;
    // Called once, when the window and the tray have gone. Ends the process.
    std::function<void(int exit_code)> on_exit;
  };

  Application(AppContext context, Handlers handlers);

  // The first call to make, before another thread knows the object. The error is for the user.
  Result<> open_window(std::string_view profile_folder);
  Result<> add_tray(std::vector<MenuItem> menu, Tray::OnClick on_click);
  Window& window() { return *window_; }
  [[noreturn]] void run();

  void emit(std::string_view event, std::string_view payload) override;
  void request_exit(int exit_code) override;
  Result<std::unique_ptr<HotkeyThread>> register_hotkey(std::string_view text,
                                                        Hotkey hotkey) override;
  Result<> set_clipboard_text(std::string_view text) override;
  Result<> open_paths(const Paths& paths) override;
  Result<> reveal_in_explorer(const Paths& paths) override;
  Result<> show_properties(const Paths& paths) override;
  std::optional<std::string> browse_for_folder() override;
  Result<> open_url(std::string_view url) override;
  Result<> relaunch_elevated() override;

 private:
  // Any thread. The task is dropped once the exit has begun.
  void post(std::move_only_function<void()> task);
  void send_to_page(std::string message);
  void receive_from_page(std::string_view message);
  void exit(int exit_code);

  const AppContext context_;
  const Handlers handlers_;
  std::unique_ptr<Window> window_;
  WindowHandle window_handle_ = nullptr;
  std::unique_ptr<Tray> tray_;
  bool exiting_ = false;
};

}  // namespace ruze::desktop
