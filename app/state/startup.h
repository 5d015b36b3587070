// The beginning and the end of the process, the same with a window and without. Main thread.
#pragma once

#include <memory>

#include "app/state/state.h"

namespace ruze::app {

// Readies the folders, starts the log and loads the settings. Indexing does not start yet.
std::shared_ptr<AppState> create_app_state(bool elevated);

// Ends the process without destroying anything: the threads that nobody joins may still be running.
[[noreturn]] void exit_process(int exit_code);

}  // namespace ruze::app
