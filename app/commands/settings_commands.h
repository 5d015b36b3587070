// What the settings form can do to the running application. Any thread that holds no lock of the
// state.
#pragma once

#include "app/state/state.h"

namespace ruze::app {

// Makes the record the current one, restarts what it changes and writes it. Gives the settings as
// they then stand. When the write fails, the record is in force all the same.
Result<Settings> save_settings(AppState& state, Settings settings);

// Empties the content index and offers it every document again.
Result<> rebuild_content(AppState& state);

}  // namespace ruze::app
