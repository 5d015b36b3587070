// The instance is whoever holds the lock on a named pipe in the user's runtime folder. The system
// lifts the lock however the process ends, and a byte written to the pipe asks for the window.
#include "ruze-desktop/native/single_instance.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

#include "ruze-desktop/native/linux/activation.h"
#include "ruze-platform/linux/descriptor.h"
#include "ruze-platform/os_error.h"

namespace ruze::desktop {
namespace {

platform::Descriptor instance_pipe;
std::function<void()> activate;
// A request that came before the window could hear of it, which it is told of once it can.
bool activation_pending = false;

gboolean take_requests(int pipe, GIOCondition, void*) {
  char requests[64];
  if (read(pipe, requests, sizeof requests) <= 0) return G_SOURCE_CONTINUE;
  if (activate) {
    activate();
  } else {
    activation_pending = true;
  }
  return G_SOURCE_CONTINUE;
}

std::unexpected<Error> failed(std::string_view call) {
  const uint32_t code = platform::last_os_error().os_code();
  return fail("{} failed ({})", call, code);
}

}  // namespace

Result<Instance> claim_instance(std::string_view name) {
  const char* folder = g_get_user_runtime_dir();
  const std::string path = fmt::format("{}/{}", folder, name);
  if (mkfifo(path.c_str(), S_IRUSR | S_IWUSR) != 0 && errno != EEXIST) return failed("mkfifo");
  instance_pipe = platform::Descriptor(open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
  if (!instance_pipe) return failed("open");
  if (flock(instance_pipe.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return Instance::Busy;
    return failed("flock");
  }
  g_unix_fd_add(instance_pipe.get(), G_IO_IN, take_requests, nullptr);
  return Instance::Owned;
}

void activate_running_instance(std::string_view /*package_name*/,
                               std::string_view /*window_title*/) {
  std::ignore = write(instance_pipe.get(), "!", 1);
}

// The window is brought forward from the pipe once it has been made: a request waits there.
void announce_instance_ready() {}

void on_activation_request(std::function<void()> handler) {
  activate = std::move(handler);
  if (activate && std::exchange(activation_pending, false)) activate();
}

}  // namespace ruze::desktop
