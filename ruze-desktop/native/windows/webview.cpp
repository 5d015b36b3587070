#include "ruze-desktop/native/windows/webview.h"

#include <shlwapi.h>

#include <memory>
#include <optional>

#include "ruze-desktop/bridge.h"
#include "ruze-desktop/log.h"
#include "ruze-desktop/native/windows/messages.h"
#include "ruze-platform/clock.h"
#include "ruze-platform/os_error.h"
#include "ruze-platform/path.h"
#include "ruze-platform/process.h"
#include "ruze-platform/windows/optional_call.h"

namespace ruze::desktop {
namespace {

using platform::to_wide;

constexpr std::string_view LOADER = "WebView2Loader.dll";
constexpr std::string_view RUNTIME = "Microsoft Edge WebView2 Runtime";

Result<> check(HRESULT status) {
  if (SUCCEEDED(status)) return {};
  const auto code = static_cast<uint32_t>(status);
  return fail(Error(fmt::format("WebView2 failed (error {:#010X})", code), code));
}

template <class Interface>
Result<ComRef<Interface>> required(ComRef<Interface> object) {
  TRY(check(object ? S_OK : E_POINTER));
  return object;
}

// How long the runtime may take to start and show a webview. It takes a second or two, more on a
// slow disk the first time, and a runtime that takes longer has hung.
constexpr auto START_TIME_LIMIT = std::chrono::seconds(30);

// Calls `start` with a completion handler and waits for that, which lends its value to `on_value`,
// until `deadline`.
template <class Completed>
Result<> complete(std::chrono::steady_clock::time_point deadline, const auto& start,
                  const auto& on_value) {
  // Shared with the handler, which the runtime may still call after the wait has been given up.
  struct Wait {
    std::optional<HRESULT> outcome;
    bool given_up = false;
  };
  const auto wait = std::make_shared<Wait>();
  const auto completed = Completed::make([wait, on_value](HRESULT status, auto* value) {
    if (wait->given_up) return;
    wait->outcome = status;
    if (SUCCEEDED(status)) on_value(value);
  });
  TRY(check(start(completed.get())));
  while (!wait->outcome && std::chrono::steady_clock::now() < deadline) {
    dispatch_next_message(deadline);
  }
  if (wait->outcome) return check(*wait->outcome);
  wait->given_up = true;
  return fail(
      "the {} has not started within {} seconds. Start this program again; if it does not start "
      "then either, install the runtime again.",
      RUNTIME, START_TIME_LIMIT.count());
}

// Only the program's own folder is searched, so that no other library can pose as the loader.
Result<webview2::CreateEnvironment*> load_loader() {
  const std::string program = TRY(platform::current_executable());
  const std::string path = platform::join_path(platform::parent_path(program), LOADER);
  auto* create = platform::find_function<webview2::CreateEnvironment>(
      LoadLibraryExW(to_wide(path).c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32),
      "CreateCoreWebView2EnvironmentWithOptions");
  if (create) return create;
  return fail(
      "{} is missing or damaged. Install this program again, or put the 64-bit {} of the "
      "Microsoft Edge WebView2 SDK there. The {} is needed too.",
      path, LOADER, RUNTIME);
}

}  // namespace

// Names below .localhost count as secure, which the page needs for the clipboard.
Webview::Webview(const AppContext& context, std::function<void(std::string_view)> on_message,
                 std::function<void(Loss)> on_lost)
    : site_(fmt::format("http://{}.localhost", context.package_name), context),
      on_message_(std::move(on_message)),
      on_lost_(std::move(on_lost)) {}

Webview::~Webview() { close(); }

void Webview::close() {
  if (controller_) controller_->close();
  view_.reset();
  controller_.reset();
  environment_.reset();
}

Result<> Webview::start_runtime(std::string_view profile_folder) {
  deadline_ = std::chrono::steady_clock::now() + START_TIME_LIMIT;
  profile_folder_ = profile_folder;
  webview2::CreateEnvironment* create = TRY(load_loader());
  const std::wstring folder = TRY(platform::to_wide_argument(profile_folder));
  const Result<> started = complete<webview2::EnvironmentCompleted>(
      deadline_, [&](auto* done) { return create(nullptr, folder.c_str(), nullptr, done); },
      [&](auto* environment) { environment_ = retain(environment); });
  const auto not_installed = static_cast<uint32_t>(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  if (!started && started.error().os_code() == not_installed) {
    return fail("the {} was not found. Install it, then start this program again.", RUNTIME);
  }
  return started;
}

Result<> Webview::open(HWND parent) {
  TRY(complete<webview2::Environment::ControllerCompleted>(
      deadline_, [&](auto* done) { return environment_->create_controller(parent, done); },
      [&](auto* controller) { controller_ = retain(controller); }));
  view_ = TRY(required(controller_->view()));
  TRY(apply_settings());
  TRY(confine_to_site());
  TRY(install_bridge());
  TRY(recover_from_failures());
  fit_to(parent);
  return check(view_->navigate(to_wide(site_.start_address()).c_str()));
}

Result<> Webview::start_again(HWND parent, Loss why) {
  if (std::exchange(started_again_.at(static_cast<size_t>(why)), true)) {
    return fail("the {} has stopped again. Start this program again.", RUNTIME);
  }
  close();
  recovery_.on_started_again();
  Result<> started = start_runtime(std::string(profile_folder_));
  if (started) started = open(parent);
  return with_context(started, "the {} has stopped, and starting it again failed", RUNTIME);
}

Result<> Webview::apply_settings() {
  const auto settings = TRY(required(view_->settings()));
  TRY(check(settings->allow_scripts(TRUE)));
  TRY(check(settings->allow_web_messages(TRUE)));
  TRY(check(settings->allow_status_bar(FALSE)));
  TRY(check(settings->allow_developer_tools(FALSE)));
  TRY(check(settings->allow_zoom(FALSE)));
  // Where this is missing, a dropped file is refused as any other navigation is.
  if (const auto newer = controller_->version4()) newer->allow_external_drop(FALSE);
  return {};
}

Result<> Webview::confine_to_site() {
  TRY(check(view_->on_navigation([this](webview2::View*, webview2::NavigationEvent* event) {
    if (!site_.owns(event->uri())) event->cancel();
  })));
  TRY(check(view_->on_new_window(
      [](webview2::View*, webview2::NewWindowEvent* event) { event->refuse(); })));
  TRY(check(view_->on_resource(
      [this](webview2::View*, webview2::ResourceEvent* event) { serve(*event); })));
  return check(view_->add_resource_filter(to_wide(site_.origin() + "/*").c_str()));
}

Result<> Webview::install_bridge() {
  TRY(check(view_->on_message([this](webview2::View*, webview2::MessageEvent* event) {
    if (!site_.owns(event->source())) return;
    recovery_.on_page_alive();
    on_message_(event->text());
  })));
  const std::wstring script = to_wide(bridge::script(site_.origin()));
  return complete<webview2::View::ScriptAdded>(
      deadline_, [&](auto* done) { return view_->add_start_script(script.c_str(), done); },
      [](const wchar_t* /*script_id*/) {});
}

Result<> Webview::recover_from_failures() {
  return check(
      view_->on_process_failed([this](webview2::View*, webview2::ProcessFailedEvent* event) {
        const platform::Instant now = platform::real_clock().now();
        switch (event->kind()) {
          case webview2::ProcessFailedEvent::RENDER_EXITED:
            recover(recovery_.on_render_exit(now), "the page's process has ended");
            break;
          case webview2::ProcessFailedEvent::RENDER_UNRESPONSIVE:
            recover(recovery_.on_unresponsive(now), "the page does not answer");
            break;
          case webview2::ProcessFailedEvent::BROWSER_EXITED:
            LOG.warn("the browser process of WebView2 has ended; starting it again");
            on_lost_(Loss::Browser);
            break;
          default:  // helpers that the runtime starts again itself, or the page's frames
            break;
        }
      }));
}

void Webview::recover(PageRecovery::Action action, std::string_view what) {
  switch (action) {
    case PageRecovery::Action::Wait:
      break;
    case PageRecovery::Action::Reload:
      LOG.warn("{}; loading the page again", what);
      (void)view_->navigate(to_wide(site_.start_address()).c_str());
      break;
    case PageRecovery::Action::StartAgain:
      LOG.warn("{}, again and again; making the webview again", what);
      on_lost_(Loss::Page);
      break;
  }
}

void Webview::serve(webview2::ResourceEvent& event) const {
  const auto request = event.request();
  const Response answer = site_.answer(request ? request->uri() : "");
  std::string headers;
  for (const auto& [name, value] : site_.headers(answer)) {
    headers += fmt::format("{}{}: {}", headers.empty() ? "" : "\r\n", name, value);
  }
  const ComRef<IStream> body(
      SHCreateMemStream(reinterpret_cast<const BYTE*>(answer.body.data()), answer.body.size()));
  const auto response = environment_->create_response(
      body.get(), answer.status, to_wide(answer.reason).c_str(), to_wide(headers).c_str());
  event.set_response(response.get());
}

void Webview::fit_to(HWND parent) {
  if (!controller_) return;
  // A page that is told it cannot be seen stops drawing.
  const bool can_be_seen = IsWindowVisible(parent) && !IsIconic(parent);
  RECT bounds{};
  if (can_be_seen && GetClientRect(parent, &bounds)) controller_->set_bounds(bounds);
  controller_->set_visible(can_be_seen);
}

void Webview::parent_moved() {
  if (controller_) controller_->parent_moved();
}

void Webview::take_focus() {
  if (controller_) controller_->take_focus();
}

void Webview::send_to_page(const std::string& message) {
  if (view_) view_->post_text(to_wide(message).c_str());
}

}  // namespace ruze::desktop
