#include "ruze-desktop/bridge.h"

#include "ruze-base/json/writer.h"
#include "ruze-base/strings.h"

namespace ruze::desktop::bridge {
namespace {

// WebView2 has a channel in both directions. WebKit has one to the host, which answers with an
// event on the window.
constexpr std::string_view INSTALL_BRIDGE = R"js((origin) => {
  if (window !== window.top || location.origin !== origin) return;
  const webview2 = window.chrome?.webview;
  const host = webview2 ?? window.webkit.messageHandlers.host;
  const waiting = new Map();
  const events = new EventTarget();
  // A late reply to the page before a reload must not pass for a reply to this one.
  let nextId = Math.floor(Math.random() * 2 ** 48);

  function receive({ data }) {
    const message = JSON.parse(data);
    if ("event" in message) {
      events.dispatchEvent(new CustomEvent(message.event, { detail: message.payload }));
      return;
    }
    const call = waiting.get(message.id);
    waiting.delete(message.id);
    if ("error" in message) call?.reject(message.error);
    else call?.resolve(message.result);
  }
  if (webview2) webview2.addEventListener("message", receive);
  else window.addEventListener("hostmessage", receive);

  window.__DUVORO_HOST__ = Object.freeze({
    invoke: (command, args = {}) =>
      new Promise((resolve, reject) => {
        const id = nextId++;
        host.postMessage(`${id} ${command} ${JSON.stringify(args)}`);
        waiting.set(id, { resolve, reject });
      }),
    listen(event, handler) {
      const listener = ({ detail }) => handler(detail);
      events.addEventListener(event, listener);
      return () => events.removeEventListener(event, listener);
    },
  });
})js";

}  // namespace

std::string script(std::string_view origin) {
  return fmt::format("({})({});", INSTALL_BRIDGE, json::to_text(origin));
}

std::optional<Call> parse_call(std::string_view message) {
  const size_t id_end = message.find(' ');
  if (id_end == std::string_view::npos) return std::nullopt;
  const auto id = parse_number<uint64_t>(message.substr(0, id_end));
  message.remove_prefix(id_end + 1);
  const size_t command_end = message.find(' ');
  if (!id || command_end == std::string_view::npos) return std::nullopt;
  return Call{*id, message.substr(0, command_end), message.substr(command_end + 1)};
}

std::string reply_message(uint64_t id, const Result<std::string>& outcome) {
  json::Writer writer;
  writer.begin_object().member("id", id);
  if (outcome) {
    writer.key("result").raw(*outcome);
  } else {
    writer.member("error", outcome.error().full());
  }
  return writer.end_object().take();
}

std::string event_message(std::string_view event, std::string_view payload) {
  json::Writer writer;
  writer.begin_object().member("event", event).key("payload").raw(payload);
  return writer.end_object().take();
}

}  // namespace ruze::desktop::bridge
