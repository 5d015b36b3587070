// Keeps walked roots current from the system's change notifications. The callbacks run on the
// caller's thread; one more thread per root waits for the system.
//
// The promise: once `on_watching` has been called, every later change in a folder that a walk has
// covered (see `FolderCover`) is either in a batch or is followed by an `Overflow`. So a walk
// started after it that covers each folder before it lists it, with all batches applied in order
// after its commit, gives an index equal to the disk.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ruze-base/stop_flag.h"
#include "ruze-fs/watch/change.h"
#include "ruze-fs/watch/folder_cover.h"
#include "ruze-platform/change_watch.h"
#include "ruze-platform/clock.h"

namespace ruze::fs::watch {

// Takes the changes of 250 ms, never none; an `Overflow` comes first. A path that was replaced, and
// a folder that appeared, is removed and then upserted with all that lies below it.
using Sink = std::function<void(std::vector<FsChange> batch)>;

// Hears, in order with the batches, why a root is not watched, or none when it is again.
using RefusalNotice = std::function<void(const std::optional<std::string>& refusal)>;

// Needs at least one root, and returns when `stop` is set. `on_watching` is called once: as soon as
// every root is either watched or has failed to be (it is then tried every 2 s), or else when the
// call ends, in whatever way. `folders` reaches the watches of all roots. Throws when a
// notification thread cannot be started or panics.
void watch_root(const std::vector<std::string>& roots, const StopFlag& stop, const Sink& sink,
                const std::function<void()>& on_watching, FolderCover& folders,
                const RefusalNotice& on_refusal = {},
                const platform::WatchOpener& open = platform::open_change_watch,
                const platform::Clock& clock = platform::real_clock());

}  // namespace ruze::fs::watch
