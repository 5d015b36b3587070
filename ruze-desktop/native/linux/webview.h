// The WebKit view that shows the packaged page, which is loaded again when its process ends. Main
// thread only.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>

#include "ruze-desktop/native/linux/gtk_support.h"
#include "ruze-desktop/site.h"

namespace ruze::desktop {

// The arguments of the script that hands `message` to the page, as valid UTF-8. Owned here, since
// WebKit only reads them.
OwnedVariant page_message_arguments(const std::string& message);

class Webview {
 public:
  // Starts loading the page. `profile_folder` is a native path.
  Webview(const AppContext& context, const std::string& profile_folder,
          std::function<void(std::string_view)> on_message);
  Webview(const Webview&) = delete;
  Webview& operator=(const Webview&) = delete;

  GtkWidget* widget() const { return GTK_WIDGET(view_.get()); }
  void send_to_page(const std::string& message);

 private:
  Ref<WebKitWebContext> create_web_context(const std::string& profile_folder);
  void install_bridge();
  void confine_to_site();
  void load_again_after_crash();
  void serve(WebKitURISchemeRequest* request) const;
  void receive(JSCValue* message) const;

  const Site site_;
  const std::function<void(std::string_view)> on_message_;
  Ref<WebKitWebView> view_;
};

}  // namespace ruze::desktop
