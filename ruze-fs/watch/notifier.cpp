#include "ruze-fs/watch/notifier.h"

#include <optional>
#include <utility>

#include "ruze-base/log.h"
#include "ruze-platform/path.h"

namespace ruze::fs::watch {
namespace {

using namespace std::chrono_literals;

constexpr log::Target LOG{"ruze_fs::watch::os"};

constexpr auto WAIT_STEP = 100ms;
constexpr auto RETRY_PAUSE = 2s;
constexpr auto PAUSE_STEP = 50ms;

// Tells whether the root is watched each time that changes.
class Refusals {
 public:
  Refusals(const std::string& root, Channel<WatchEvent>& events) : root_(root), events_(events) {}

  void watched() {
    if (!refusal_) return;
    LOG.info("watch {}: watched again", root_);
    refusal_.reset();
    events_.send({.refusal = std::make_optional(std::optional<std::string>())});
  }

  void refused(const Error& error, bool warn) {
    std::string reason = fmt::format("{}", error);
    if (reason == refusal_) return;
    if (warn) LOG.warn("watch {}: {}", root_, reason);
    refusal_ = reason;
    events_.send({.refusal = std::make_optional(std::optional(std::move(reason)))});
  }

 private:
  const std::string& root_;
  Channel<WatchEvent>& events_;
  std::optional<std::string> refusal_;  // none while watched, and before the first attempt
};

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

void watch_once(const std::string& root, bool reopen, Channel<WatchEvent>& events,
                const StopFlag& stop, FolderCover& folders, const platform::WatchOpener& open,
                Refusals& refusals) {
  const auto watch = open(root);
  if (!watch) {
    // Only the first time is the root not there to begin with: later it went away while watched.
    if (!reopen) events.send({.started = true});
    refusals.refused(watch.error(), !reopen);
    return;
  }
  const FolderCover::Attachment covered(folders, **watch);
  // Either news starts a walk, which must not begin before the system is listening. A refused
  // request has lost nothing new: walking again then would only walk every 2 s while it stays so.
  Result<> requested = (*watch)->request(stop);
  events.send({.notifications = {.lost = reopen && requested}, .started = !reopen});
  if (requested) {
    refusals.watched();
    requested = relay(**watch, root, events, stop);
  }
  if (!requested) refusals.refused(requested.error(), true);
}

}  // namespace

void os_watch_thread(const std::string& root, Channel<WatchEvent>& events, const StopFlag& stop,
                     FolderCover& folders, const platform::WatchOpener& open,
                     const platform::Clock& clock) {
  Refusals refusals(root, events);
  for (bool reopen = false; !stop.requested(); reopen = true) {
    watch_once(root, reopen, events, stop, folders, open, refusals);
    clock.sleep_unless_stopped(RETRY_PAUSE, stop, PAUSE_STEP);
  }
}

}  // namespace ruze::fs::watch
