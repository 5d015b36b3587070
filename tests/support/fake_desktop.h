// A desktop that does nothing but remember what it was asked. Any thread.
#pragma once

#include <functional>

#include "ruze-base/guarded.h"
#include "ruze-base/strings.h"
#include "ruze-desktop/desktop.h"

namespace ruze::test {

class FakeDesktop : public desktop::Desktop {
 public:
  // Decides how each action ends; it may wait or throw. Set it before other threads call.
  std::function<Result<>()> outcome = [] { return Result<>(); };
  std::optional<std::string> picked_folder;

  // "open C:\a|C:\b", "exit 0"
  std::vector<std::string> actions() const { return *actions_.lock(); }

  // The payloads of the events of that name.
  std::vector<std::string> events(std::string_view name) const {
    std::vector<std::string> payloads;
    const auto all = events_.lock();
    for (const auto& [event, payload] : *all) {
      if (event == name) payloads.push_back(payload);
    }
    return payloads;
  }

  void emit(std::string_view event, std::string_view payload) override {
    events_.lock()->emplace_back(event, payload);
  }
  void request_exit(int exit_code) override { (void)act("exit", std::to_string(exit_code)); }
  Result<std::unique_ptr<desktop::HotkeyThread>> register_hotkey(
      std::string_view text, desktop::Hotkey /*hotkey*/) override {
    TRY(act("hotkey", text));
    return std::make_unique<desktop::HotkeyThread>();
  }
  Result<> set_clipboard_text(std::string_view text) override { return act("copy", text); }
  Result<> open_paths(const desktop::Paths& paths) override {
    return act("open", join(paths, "|"));
  }
  Result<> reveal_in_explorer(const desktop::Paths& paths) override {
    return act("reveal", join(paths, "|"));
  }
  Result<> show_properties(const desktop::Paths& paths) override {
    return act("properties", join(paths, "|"));
  }
  std::optional<std::string> browse_for_folder() override {
    return act("browse", "folder") ? picked_folder : std::nullopt;
  }
  Result<> open_url(std::string_view url) override { return act("url", url); }
  Result<> relaunch_elevated() override { return act("relaunch", "elevated"); }

 private:
  Result<> act(std::string_view action, std::string_view detail) {
    actions_.lock()->push_back(fmt::format("{} {}", action, detail));
    return outcome();
  }

  Guarded<std::vector<std::string>> actions_;
  Guarded<std::vector<std::pair<std::string, std::string>>> events_;
};

}  // namespace ruze::test
