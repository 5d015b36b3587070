// The WebView2 control that shows the packaged page. Main thread only. WebView2 starts in the
// background, so the calls that start something keep window messages moving until it has, or
// until a time limit has passed. A page whose process ends, or that hangs, is loaded again, as
// `PageRecovery` decides.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "ruze-base/result.h"
#include "ruze-desktop/native/windows/webview2_api.h"
#include "ruze-desktop/page_recovery.h"
#include "ruze-desktop/site.h"

namespace ruze::desktop {

class Webview {
 public:
  // Why the webview is to be made again.
  enum class Loss {
    Browser,  // the runtime's browser process has ended, which closes the webview
    Page,     // the page has failed too often
  };

  // `on_lost` is told when the webview has to be made again: call `start_again` with that reason,
  // though not from inside the runtime's event.
  Webview(const AppContext& context, std::function<void(std::string_view)> on_message,
          std::function<void(Loss)> on_lost);
  Webview(const Webview&) = delete;
  Webview& operator=(const Webview&) = delete;
  ~Webview();

  // When WebView2 is missing, the error says what to install.
  Result<> start_runtime(std::string_view profile_folder);
  // Then: fills the window and starts loading the page.
  Result<> open(HWND parent);
  // Both again, once in the life of the program for each reason: a browser that ends a second
  // time, or a page given up a second time, is an error. A page that keeps failing does not take
  // the browser's one new start away.
  Result<> start_again(HWND parent, Loss why);

  // Before `open`, these do nothing.
  void fit_to(HWND parent);
  void parent_moved();
  void take_focus();
  void send_to_page(const std::string& message);

 private:
  Result<> apply_settings();
  Result<> confine_to_site();
  Result<> install_bridge();
  Result<> recover_from_failures();
  void recover(PageRecovery::Action action, std::string_view what);
  void serve(webview2::ResourceEvent& event) const;
  void close();

  const Site site_;
  const std::function<void(std::string_view)> on_message_;
  const std::function<void(Loss)> on_lost_;
  std::string profile_folder_;
  // Until when the runtime may take to start.
  std::chrono::steady_clock::time_point deadline_;
  // Whether the webview has been made again, for each `Loss`.
  std::array<bool, 2> started_again_{};
  PageRecovery recovery_;
  ComRef<webview2::Environment> environment_;
  ComRef<webview2::Controller> controller_;
  ComRef<webview2::View> view_;
};

}  // namespace ruze::desktop
