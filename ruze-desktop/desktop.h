// How the application reaches the outside: the page, the shell, the clipboard and the hotkey. The
// window implements it, and so does the headless host of the tests. Any thread may call it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ruze-base/result.h"
#include "ruze-desktop/hotkey.h"

namespace ruze::desktop {

using Paths = std::vector<std::string>;

// Holds a registered hotkey. Destroying it gives the hotkey back and waits for its thread, which
// never waits for another one: any thread may do so, the window's too.
class HotkeyThread {
 public:
  virtual ~HotkeyThread() = default;
};

class Desktop {
 public:
  virtual ~Desktop() = default;

  // Sends an event to the page, without waiting. `payload` is JSON text.
  virtual void emit(std::string_view event, std::string_view payload) = 0;

  // Has the application shut down and end the process, without waiting for that.
  virtual void request_exit(int exit_code) = 0;

  // Makes the hotkey show and hide the window. `text` names it in messages.
  virtual Result<std::unique_ptr<HotkeyThread>> register_hotkey(std::string_view text,
                                                                Hotkey hotkey) = 0;

  // Waits for the clipboard, so never call it on the window's thread.
  virtual Result<> set_clipboard_text(std::string_view text) = 0;

  // The shell actions. Each may wait for the user and sets its thread up for the shell, so give
  // each call a thread of its own. The window owns their dialogs.

  // The first 16, each with its default program, up to the first that fails.
  virtual Result<> open_paths(const Paths& paths) = 0;
  // One file manager window for each of the first 16 folders, with the items selected.
  virtual Result<> reveal_in_explorer(const Paths& paths) = 0;
  // The properties dialogs of the first 8.
  virtual Result<> show_properties(const Paths& paths) = 0;
  // Nothing when the user cancels.
  virtual std::optional<std::string> browse_for_folder() = 0;
  // In the default browser. Anything but an http or https address is refused.
  virtual Result<> open_url(std::string_view url) = 0;
  // Starts this program with administrator rights and "--restarted". The caller then exits.
  virtual Result<> relaunch_elevated() = 0;
};

}  // namespace ruze::desktop
