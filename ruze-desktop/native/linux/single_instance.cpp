// The instance is whoever holds the lock on a named pipe in the user's runtime folder, and once its
// window is open, the lock on a file beside it too. The system lifts both however the process
// ends. A later start waits until the instance holds the second lock, and then writes a byte to
// the pipe, which asks for the window; or until the first lock is free, and it is the instance.
#include "ruze-desktop/native/single_instance.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

#include "ruze-desktop/native/linux/activation.h"
#include "ruze-platform/clock.h"
#include "ruze-platform/linux/descriptor.h"
#include "ruze-platform/os_error.h"

namespace ruze::desktop {
namespace {

// A lock cannot be waited for together with another one: the waiting start looks at both this
// often.
constexpr std::chrono::milliseconds LOOK_AGAIN_EVERY(20);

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

bool try_lock(int descriptor, int kind) { return flock(descriptor, kind | LOCK_NB) == 0; }

}  // namespace

struct InstanceClaim::Objects {
  platform::Descriptor pipe;
  // Locked by the instance once its window is open.
  platform::Descriptor ready;
  // Where requests from later starts are taken, while this is the instance.
  guint requests_source = 0;

  Instance own() {
    requests_source = g_unix_fd_add(pipe.get(), G_IO_IN, take_requests, nullptr);
    return Instance::Owned;
  }

  // Whether another process holds the lock of a ready instance.
  bool instance_is_ready() const {
    if (!try_lock(ready.get(), LOCK_SH)) return errno == EWOULDBLOCK;
    flock(ready.get(), LOCK_UN);
    return false;
  }
};

InstanceClaim::InstanceClaim(std::unique_ptr<Objects> objects, Instance state)
    : objects_(std::move(objects)), state_(state) {}
InstanceClaim::InstanceClaim(InstanceClaim&&) noexcept = default;
InstanceClaim& InstanceClaim::operator=(InstanceClaim&&) noexcept = default;
InstanceClaim::~InstanceClaim() {
  if (objects_ && objects_->requests_source != 0) g_source_remove(objects_->requests_source);
}

Result<InstanceClaim> InstanceClaim::make(std::string_view name) {
  const std::string path = fmt::format("{}/{}", g_get_user_runtime_dir(), name);
  if (mkfifo(path.c_str(), S_IRUSR | S_IWUSR) != 0 && errno != EEXIST) return failed("mkfifo");
  auto objects = std::make_unique<Objects>();
  objects->pipe = platform::Descriptor(open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
  if (!objects->pipe) return failed("open");
  objects->ready = platform::Descriptor(
      open((path + ".ready").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR));
  if (!objects->ready) return failed("open");
  if (!try_lock(objects->pipe.get(), LOCK_EX)) {
    if (errno == EWOULDBLOCK) return InstanceClaim(std::move(objects), Instance::Busy);
    return failed("flock");
  }
  objects->own();
  return InstanceClaim(std::move(objects), Instance::Owned);
}

void InstanceClaim::announce_ready() {
  // Waits out a later start that is looking whether it is set.
  if (state_ == Instance::Owned) flock(objects_->ready.get(), LOCK_EX);
}

Instance InstanceClaim::wait_for_instance(std::chrono::milliseconds limit) {
  const platform::Clock& clock = platform::real_clock();
  const platform::Instant deadline = clock.now() + limit;
  while (state_ == Instance::Busy && !objects_->instance_is_ready() && clock.now() < deadline) {
    if (try_lock(objects_->pipe.get(), LOCK_EX)) {
      state_ = objects_->own();
    } else {
      clock.sleep_for(LOOK_AGAIN_EVERY);
    }
  }
  return state_;
}

void InstanceClaim::ask_for_window(std::string_view /*package_name*/,
                                   std::string_view /*window_title*/) {
  std::ignore = write(objects_->pipe.get(), "!", 1);
}

void on_activation_request(std::function<void()> handler) {
  activate = std::move(handler);
  if (activate && std::exchange(activation_pending, false)) activate();
}

}  // namespace ruze::desktop
