#include "ruze-fs/watch/notifier.h"

#include "ruze-base/log.h"
#include "ruze-platform/path.h"

namespace ruze::fs::watch {
namespace {

using namespace std::chrono_literals;

constexpr log::Target LOG{"ruze_fs::watch::os"};

constexpr auto WAIT_STEP = 100ms;
constexpr auto RETRY_PAUSE = 2s;
constexpr auto PAUSE_STEP = 50ms;

// Until the watch breaks or `stop` is set. The error is that of a refused request.
Result<> relay(platform::ChangeWatch& watch, const std::string& root, Channel<WatchEvent>& events,
               const StopFlag& stop) {
  while (!stop.requested()) {
    Result<platform::Notifications> answer = watch.wait(WAIT_STEP);
    if (!answer) break;
    for (auto& [action, path] : answer->received) path = platform::join_path(root, path);
    if (answer->lost || !answer->received.empty()) events.send({std::move(*answer)});
    TRY(watch.request(stop));
  }
  return {};
}

// The error is one that the user should hear of.
Result<> watch_once(const std::string& root, bool reopen, Channel<WatchEvent>& events,
                    const StopFlag& stop, const platform::WatchOpener& open) {
  const auto watch = open(root);
  if (!watch) {
    if (reopen) return {};
    events.send({.started = true});
    return fail(watch.error());
  }
  // Either news starts a walk, which must not begin before the system is listening. A refused
  // request has lost nothing new: walking again then would only walk every 2 s while it stays so.
  const Result<> requested = (*watch)->request(stop);
  events.send({.notifications = {.lost = reopen && requested}, .started = !reopen});
  return requested ? relay(**watch, root, events, stop) : requested;
}

}  // namespace

void os_watch_thread(const std::string& root, Channel<WatchEvent>& events, const StopFlag& stop,
                     const platform::WatchOpener& open, const platform::Clock& clock) {
  for (bool reopen = false; !stop.requested(); reopen = true) {
    const Result<> watched = watch_once(root, reopen, events, stop, open);
    if (!watched) LOG.warn("watch {}: {}", root, watched.error());
    clock.sleep_unless_stopped(RETRY_PAUSE, stop, PAUSE_STEP);
  }
}

}  // namespace ruze::fs::watch
