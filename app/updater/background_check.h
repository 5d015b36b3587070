// The thread "update-check", which looks for a new release now and then and tells the page.
#pragma once

#include "app/state/state.h"
#include "app/updater/updater.h"

namespace ruze::app::updater {

// Logs why the last update failed after the program's exit, if it did, and starts the thread,
// which nobody joins. Any thread.
void start_update_check(AppState& state);

// The schedule, on the state's clock. It returns at shutdown, or on finding that the program
// is not an installed copy.
void update_check_loop(const AppState& state, Updater& updater);

}  // namespace ruze::app::updater
