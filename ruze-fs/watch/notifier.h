// The thread that waits for the system's notifications about one root. It only passes them on, so
// that the system's small buffer is emptied however long the watcher takes.
#pragma once

#include <optional>
#include <string>

#include "ruze-base/channel.h"
#include "ruze-base/stop_flag.h"
#include "ruze-fs/watch/folder_cover.h"
#include "ruze-platform/change_watch.h"
#include "ruze-platform/clock.h"

namespace ruze::fs::watch {

struct WatchEvent {
  platform::Notifications notifications;  // with full paths
  bool started = false;  // the first attempt to watch the root has succeeded or failed
  // Only when it changed: why the root is not watched, or none now that it is again.
  std::optional<std::optional<std::string>> refusal;
};

// Ends only when `stop` is set. A root that cannot be watched is tried again and again, and what
// happened meanwhile counts as lost. A refusal is warned of when it begins and when its reason
// changes, not at every attempt; a root that went away while watched, only in the news. Each
// watch, while it is open, takes the folders of `folders`.
void os_watch_thread(const std::string& root, Channel<WatchEvent>& events, const StopFlag& stop,
                     FolderCover& folders, const platform::WatchOpener& open,
                     const platform::Clock& clock);

}  // namespace ruze::fs::watch
