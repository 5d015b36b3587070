#include "ruze-desktop/native/single_instance.h"

#include <optional>

namespace ruze::desktop {
namespace {

// How long a later start waits for the instance to have a window: WebView2 alone may take 30 s to
// start, and the window comes after it.
constexpr std::chrono::milliseconds READY_WAIT(60'000);

std::optional<InstanceClaim> this_process;

}  // namespace

Result<Instance> claim_instance(std::string_view name) {
  this_process.reset();  // one claim at a time: a try again lets go of the last one
  this_process = TRY(InstanceClaim::make(name));
  return this_process->state();
}

void announce_instance_ready() {
  if (this_process) this_process->announce_ready();
}

Instance activate_running_instance(std::string_view package_name, std::string_view window_title) {
  if (!this_process) return Instance::Busy;
  // The instance may still be starting, and its window not yet be there.
  if (this_process->wait_for_instance(READY_WAIT) == Instance::Owned) return Instance::Owned;
  this_process->ask_for_window(package_name, window_title);
  return Instance::Busy;
}

}  // namespace ruze::desktop
