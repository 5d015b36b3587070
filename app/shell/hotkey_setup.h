// Keeps the global hotkey in line with the settings. Any thread.
#pragma once

#include "app/state/state.h"

namespace ruze::app {

// Gives the old hotkey back and registers the one in the settings. The outcome goes to the log and
// to `hotkey_error`. Does nothing before the application handle is set.
void setup_hotkey(AppState& state);

}  // namespace ruze::app
