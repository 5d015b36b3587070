// The separate updater: a process that waits for the program to end, swaps the staged release in
// and starts the program again. It is that release's own program, run from the staging folder, so a
// release that cannot start on this machine is never installed. It shows nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/updater/client/installation.h"

namespace ruze::app::updater {

enum class Restart { No, Yes };

// Returns once the updater holds the installation's lock and waits for this process. Any thread.
Result<> start_updater(const Installation& installation, Restart restart);

// The first thing that `main` does, with the whole command line. When this process is the updater,
// it does that work and gives the exit code to end with. Otherwise it puts back the old release
// where an updater was cut off, or clears away what a finished update left, and start-up goes on.
std::optional<int> update_startup_hook(const std::vector<std::string>& arguments);

}  // namespace ruze::app::updater
