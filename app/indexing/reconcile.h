// Bringing the volume workers in line with the settings and the drives that are present. Any
// thread that holds no lock of the state.
#pragma once

#include "app/state/state.h"

namespace ruze::app {

// Adds new drives to the settings, stops the workers that are no longer right, removes unwanted
// volumes from the index and starts the missing workers. Does nothing before the index is loaded
// and during shutdown.
void reconcile_volumes(AppState& state);

}  // namespace ruze::app
