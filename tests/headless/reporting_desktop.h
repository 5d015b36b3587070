// A desktop that does nothing but say what it was asked to do. Any thread.
//
//   {"event":"index-changed","payload":{"generation":7}}
//   {"desktop":"open_paths","paths":["D:\\a.txt"]}
#pragma once

#include "ruze-base/channel.h"
#include "ruze-desktop/desktop.h"

namespace ruze::headless {

class ReportingDesktop : public desktop::Desktop {
 public:
  // The exit codes that the process has been asked to end with.
  Channel<int> exit_requests;

  void emit(std::string_view event, std::string_view payload) override;
  void request_exit(int exit_code) override;
  Result<std::unique_ptr<desktop::HotkeyThread>> register_hotkey(std::string_view text,
                                                                 desktop::Hotkey hotkey) override;
  Result<> set_clipboard_text(std::string_view text) override;
  Result<> open_paths(const desktop::Paths& paths) override;
  Result<> reveal_in_explorer(const desktop::Paths& paths) override;
  Result<> show_properties(const desktop::Paths& paths) override;
  // As if the user had cancelled.
  std::optional<std::string> browse_for_folder() override;
  Result<> open_url(std::string_view url) override;
  Result<> relaunch_elevated() override;
};

}  // namespace ruze::headless
