// A panic is an exception: a failure nobody planned for. It is caught at the boundary of a thread,
// a command or a document, reported through the hook, and never ends the process. Any thread.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

#include "ruze-base/result.h"

namespace ruze {

using PanicHook = void (*)(std::string_view description);

// Installs the hook and returns the previous one. The first hook prints to standard error.
PanicHook set_panic_hook(PanicHook hook);

// Inside a catch block: reports the exception as a panic in `where` and returns its message.
std::string report_panic(std::string_view where);

// The result of `body`, or the message of its panic, which has then been reported.
template <class Body>
auto catch_panic(std::string_view where, Body&& body) -> Result<std::invoke_result_t<Body>> {
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<Body>>) {
      body();
      return {};
    } else {
      return Result<std::invoke_result_t<Body>>(std::in_place, body());
    }
  } catch (...) {
    return fail(Error(report_panic(where)));
  }
}

}  // namespace ruze
