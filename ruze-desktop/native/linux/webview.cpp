#include "ruze-desktop/native/linux/webview.h"

#include "ruze-desktop/bridge.h"
#include "ruze-desktop/log.h"

namespace ruze::desktop {
namespace {

constexpr const char* SCHEME = "app";

const char* target_of(WebKitPolicyDecision* navigation) {
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(navigation));
  return webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
}

}  // namespace

Webview::Webview(const AppContext& context, const std::string& profile_folder,
                 std::function<void(std::string_view)> on_message)
    : site_(fmt::format("{}://{}", SCHEME, context.package_name), context),
      on_message_(std::move(on_message)) {
  GtkWidget* view = webkit_web_view_new_with_context(create_web_context(profile_folder).get());
  view_.reset(WEBKIT_WEB_VIEW(g_object_ref_sink(view)));
  install_bridge();
  confine_to_site();
  load_again_after_crash();
  webkit_web_view_load_uri(view_.get(), site_.start_address().c_str());
}

// A page whose process has ended stays blank until it is loaded again.
void Webview::load_again_after_crash() {
  connect(view_.get(), "web-process-terminated", this,
          [](WebKitWebView* view, WebKitWebProcessTerminationReason reason, Webview* self) {
            if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
            LOG.warn("the page's process has ended; loading the page again");
            webkit_web_view_load_uri(view, self->site_.start_address().c_str());
          });
}

Ref<WebKitWebContext> Webview::create_web_context(const std::string& profile_folder) {
  const Ref<WebKitWebsiteDataManager> profile(
      webkit_website_data_manager_new("base-data-directory", profile_folder.c_str(),
                                      "base-cache-directory", profile_folder.c_str(), nullptr));
  Ref<WebKitWebContext> context(webkit_web_context_new_with_website_data_manager(profile.get()));
  webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_register_uri_scheme(
      context.get(), SCHEME,
      [](WebKitURISchemeRequest* request, void* self) {
        static_cast<Webview*>(self)->serve(request);
      },
      this, nullptr);
  // Only a secure page may use the clipboard.
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(context.get()), SCHEME);
  return context;
}

void Webview::install_bridge() {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view_.get());
  WebKitUserScript* script = webkit_user_script_new(
      bridge::script(site_.origin()).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);

  connect(content, "script-message-received::host", this,
          [](WebKitUserContentManager*, WebKitJavascriptResult* message, Webview* self) {
            self->receive(webkit_javascript_result_get_js_value(message));
          });
  webkit_user_content_manager_register_script_message_handler(content, "host");
}

// Frames and dropped files are asked about here too, so no document of another origin ever loads.
void Webview::confine_to_site() {
  connect(view_.get(), "decide-policy", this,
          [](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
             Webview* self) -> gboolean {
            const bool is_allowed = type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE ||
                                    (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
                                     self->site_.owns(target_of(decision)));
            if (!is_allowed) webkit_policy_decision_ignore(decision);
            return !is_allowed;
          });
}

void Webview::serve(WebKitURISchemeRequest* request) const {
  const Response answer = site_.answer(webkit_uri_scheme_request_get_uri(request));
  const Ref<GInputStream> body(
      g_memory_input_stream_new_from_data(answer.body.data(), std::ssize(answer.body), nullptr));
  const Ref<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(body.get(), std::ssize(answer.body)));
  webkit_uri_scheme_response_set_status(response.get(), answer.status,
                                        std::string(answer.reason).c_str());
  webkit_uri_scheme_response_set_content_type(response.get(),
                                              std::string(answer.content_type).c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : site_.headers(answer)) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// WebKit does not say which frame a message is from, only what the view shows.
void Webview::receive(JSCValue* message) const {
  const char* source = webkit_web_view_get_uri(view_.get());
  if (!source || !site_.owns(source) || !jsc_value_is_string(message)) return;
  on_message_(OwnedText(jsc_value_to_string(message)).get());
}

OwnedVariant page_message_arguments(const std::string& message) {
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert_value(&arguments, "data",
                              g_variant_new_take_string(g_utf8_make_valid(message.c_str(), -1)));
  // Unsunk, the dictionary would stay floating and never be freed.
  return OwnedVariant(g_variant_ref_sink(g_variant_dict_end(&arguments)));
}

void Webview::send_to_page(const std::string& message) {
  // Passed as an argument, so that nothing in it can be taken for code.
  webkit_web_view_call_async_javascript_function(
      view_.get(), "dispatchEvent(new MessageEvent('hostmessage', { data }))", -1,
      page_message_arguments(message).get(), nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace ruze::desktop
