/*
 * Turns the exception being handled into text and passes it to a replaceable process-wide hook,
 * which at first prints to stderr.
 */
#include "ruze-base/panic.h"

#include <atomic>
#include <cstdio>
#include <exception>

namespace ruze {
namespace {

void print_panic(std::string_view description) {
  std::fputs(fmt::format("panic: {}\n", description).c_str(), stderr);
}

std::atomic<PanicHook> panic_hook = print_panic;

std::string current_exception_message() {
  try {
    // Rethrows to learn the type, so a `catch` block must be active: otherwise a bare `throw`
    // calls `std::terminate`.
    throw;
  } catch (const std::exception& exception) {
    return exception.what();
  } catch (...) {
    return "unknown exception";
  }
}

}  // namespace

PanicHook set_panic_hook(PanicHook hook) { return panic_hook.exchange(hook); }

std::string report_panic(std::string_view where) {
  std::string message = current_exception_message();
  panic_hook.load()(fmt::format("in {}: {}", where, message));
  return message;
}

}  // namespace ruze
