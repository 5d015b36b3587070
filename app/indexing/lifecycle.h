// Starting and stopping everything that keeps the indexes current. Any thread.
#pragma once

#include "app/state/state.h"

namespace ruze::app {

// Starts the thread that loads index.bin, starts the content indexer, the volume workers and the
// drive poller, and then serves as the ticker. Set the application handle first.
Result<> start_indexing(AppState& state);

// Tells every thread to stop, saves the index and waits for the content indexer alone. Only the
// first call does anything.
void shutdown(AppState& state);

}  // namespace ruze::app
