// The thread that waits for the system's notifications about one root. It only passes them on, so
// that the system's small buffer is emptied however long the watcher takes.
#pragma once

#include <string>

#include "ruze-base/channel.h"
#include "ruze-base/stop_flag.h"
#include "ruze-platform/change_watch.h"
#include "ruze-platform/clock.h"

namespace ruze::fs::watch {

struct WatchEvent {
  platform::Notifications notifications;  // with full paths
  bool started = false;  // the first attempt to watch the root has succeeded or failed
};

// Ends only when `stop` is set. A root that cannot be watched is tried again and again, and what
// happened meanwhile counts as lost.
void os_watch_thread(const std::string& root, Channel<WatchEvent>& events, const StopFlag& stop,
                     const platform::WatchOpener& open, const platform::Clock& clock);

}  // namespace ruze::fs::watch
