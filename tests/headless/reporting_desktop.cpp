#include "tests/headless/reporting_desktop.h"

#include "ruze-desktop/shell.h"
#include "tests/headless/output.h"

namespace ruze::headless {
namespace {

void report(std::string_view action) { send(line_of("desktop", action)); }

template <class T>
void report(std::string_view action, std::string_view key, const T& detail) {
  send(line_of("desktop", action).member(key, detail));
}

}  // namespace

void ReportingDesktop::emit(std::string_view event, std::string_view payload) {
  send(line_of("event", event).key("payload").raw(payload));
}

void ReportingDesktop::request_exit(int exit_code) {
  report("request_exit", "code", exit_code);
  exit_requests.send(exit_code);
}

Result<std::unique_ptr<desktop::HotkeyThread>> ReportingDesktop::register_hotkey(
    std::string_view text, desktop::Hotkey /*hotkey*/) {
  report("register_hotkey", "hotkey", text);
  return std::make_unique<desktop::HotkeyThread>();
}

Result<> ReportingDesktop::set_clipboard_text(std::string_view text) {
  report("set_clipboard_text", "text", text);
  return {};
}

Result<> ReportingDesktop::open_paths(const desktop::Paths& paths) {
  report("open_paths", "paths", paths);
  return {};
}

Result<> ReportingDesktop::reveal_in_explorer(const desktop::Paths& paths) {
  report("reveal_in_explorer", "paths", paths);
  return {};
}

Result<> ReportingDesktop::show_properties(const desktop::Paths& paths) {
  report("show_properties", "paths", paths);
  return {};
}

std::optional<std::string> ReportingDesktop::browse_for_folder() {
  report("browse_for_folder");
  return std::nullopt;
}

Result<> ReportingDesktop::open_url(std::string_view url) {
  TRY(desktop::check_web_address(url));
  report("open_url", "url", url);
  return {};
}

Result<> ReportingDesktop::relaunch_elevated() {
  report("relaunch_elevated");
  return {};
}

}  // namespace ruze::headless
