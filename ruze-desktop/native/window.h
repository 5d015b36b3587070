// The main window, filled by a webview that shows the packaged page and nothing else. Main thread
// only. An operation that the system refuses does nothing, and a question it refuses gives false.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ruze-base/result.h"
#include "ruze-desktop/app_context.h"

namespace ruze::desktop {

// The system's own reference to a window, to make it the owner of a dialog or of the clipboard.
using WindowHandle = void*;

class Window {
 public:
  // The system calls them, so they must not panic.
  struct Handlers {
    // The window stays as it is: closing or hiding it is up to the handler.
    std::function<void()> on_close_request;
    // What the packaged page has sent. The messages of any other page never get here.
    std::function<void(std::string_view)> on_message;
    // The window can no longer show the page, and the program is to end. The error is meant for
    // the user.
    std::function<void(const Error&)> on_failure;
  };

  // Opens it centred and focused. The page's local storage is kept in `profile_folder`. The error
  // is meant for the user.
  static Result<std::unique_ptr<Window>> create(const AppContext& context,
                                                std::string_view profile_folder, Handlers handlers);
  virtual ~Window() = default;

  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void unminimize() = 0;
  virtual void set_focus() = 0;

  virtual bool is_visible() const = 0;
  virtual bool is_minimized() const = 0;
  virtual bool is_focused() const = 0;

  virtual void send_to_page(const std::string& message) = 0;
  virtual WindowHandle handle() const = 0;
};

}  // namespace ruze::desktop
