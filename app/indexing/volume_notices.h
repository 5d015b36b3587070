// What indexing does when Windows asks to remove a drive, or locks or dismounts it. Any thread.
//
// By the time the listener hears of it, every handle on the drive has been closed, and no worker
// can open one until the removal or the lock has ended. So the listener only tells: its roots are
// paused. Once the removal or the lock fails or ends, their workers open their handles again and
// catch up by themselves: from the journal's saved position, or with a walk. Once the drive is
// gone, the volumes are reconciled as when the drive poller sees it go, on another thread.
#pragma once

#include "app/state/state.h"

namespace ruze::app {

void listen_to_volume_notices(AppState& state);

}  // namespace ruze::app
