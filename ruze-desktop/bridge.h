// The messages between the page and its host, and the script that speaks them in the page.
//
//   from the page   17 get_rows {"gen":1,"offset":0,"count":200}
//   to the page     {"id":17,"result":[]}   {"id":17,"error":"text"}   {"event":"name","payload":1}
//
// A call's number stands outside its JSON, so that unreadable arguments can still be answered. Any
// thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ruze-base/result.h"

namespace ruze::desktop::bridge {

// To be run in every document before its own scripts. In the top document of `origin` it defines
// `window.__DUVORO_HOST__`.
std::string script(std::string_view origin);

// Points into the message.
struct Call {
  uint64_t id;
  std::string_view command;
  std::string_view arguments;  // JSON text, not checked yet
};

// Nothing for a message that the script cannot have sent.
std::optional<Call> parse_call(std::string_view message);

// `outcome` and `payload` hold JSON text.
std::string reply_message(uint64_t id, const Result<std::string>& outcome);
std::string event_message(std::string_view event, std::string_view payload);

}  // namespace ruze::desktop::bridge
