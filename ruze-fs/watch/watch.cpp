#include "ruze-fs/watch/watch.h"

#include <list>

#include "ruze-fs/helper_thread.h"
#include "ruze-fs/watch/notifier.h"
#include "ruze-fs/watch/pending.h"

namespace ruze::fs::watch {
namespace {

using namespace std::chrono_literals;

constexpr auto RECEIVE_STEP = 50ms;
constexpr auto SPAN = 250ms;

// Calls back once: when the last root has started, or else when it is destroyed.
class StartSignal {
 public:
  StartSignal(size_t roots, const std::function<void()>& callback)
      : waiting_(roots), callback_(callback) {}
  StartSignal(const StartSignal&) = delete;
  StartSignal& operator=(const StartSignal&) = delete;
  ~StartSignal() {
    if (waiting_ > 0) callback_();
  }

  void root_started() {
    if (--waiting_ == 0) callback_();
  }

 private:
  size_t waiting_;
  const std::function<void()>& callback_;
};

void hand_over_batches(Channel<WatchEvent>& events, StartSignal& start, const StopFlag& stop,
                       const Sink& sink, const RefusalNotice& on_refusal,
                       const platform::Clock& clock) {
  PendingSet pending;
  platform::Instant span_start;
  while (!stop.requested() && !events.finished()) {
    if (std::optional<WatchEvent> event = events.receive_for(RECEIVE_STEP)) {
      if (pending.empty()) span_start = clock.now();
      pending.fold(std::move(event->notifications));
      if (event->started) start.root_started();
      if (event->refusal && on_refusal) on_refusal(*event->refusal);
    }
    if (pending.empty() || clock.now() - span_start < SPAN) continue;
    std::vector<FsChange> batch = pending.take_batch(stop);
    if (!batch.empty() && !stop.requested()) sink(std::move(batch));
  }
}

}  // namespace

void watch_root(const std::vector<std::string>& roots, const StopFlag& stop, const Sink& sink,
                const std::function<void()>& on_watching, FolderCover& folders,
                const RefusalNotice& on_refusal, const platform::WatchOpener& open,
                const platform::Clock& clock) {
  StartSignal start(roots.size(), on_watching);
  Channel<WatchEvent> events;
  // The threads have a flag of their own, since they must also end when any one thread panics.
  const StopFlag ending;
  const auto hang_up = [&] {
    ending.request();
    events.close();
  };
  std::list<HelperThread> notifiers;
  for (const std::string& root : roots) {
    notifiers.emplace_back([&] { os_watch_thread(root, events, ending, folders, open, clock); },
                           hang_up);
  }
  hand_over_batches(events, start, stop, sink, on_refusal, clock);
  for (HelperThread& notifier : notifiers) notifier.join();
}

}  // namespace ruze::fs::watch
