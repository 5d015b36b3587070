// The separate updater: a process that waits for the program to end, swaps the staged release in
// and starts the program again. It is that release's own program, run from the staging folder, so a
// release that cannot start on this machine is never installed. It shows nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/updater/client/installation.h"
#include "app/updater/client/swap_files.h"
#include "ruze-platform/clock.h"

namespace ruze::app::updater {

enum class Restart { No, Yes };

// Returns once the updater holds the installation's lock and waits for this process. Any thread.
Result<> start_updater(const Installation& installation, Restart restart);

// What a start of the program at `executable` does first, unless it is the updater: puts back the
// old release where an updater was cut off, or finishes the swap once the new program is in place,
// and else clears away what a finished update left, which is what the new program's start does.
// The updater cannot delete itself, so what is still in use now goes at a later start.
Result<> tidy_up_at_start(std::string_view executable, const SwapFiles& files = real_swap_files(),
                          const platform::Clock& clock = platform::real_clock());

// This program's own path, as it was when the start-up hook ran: a swap may have moved it since.
const Result<std::string>& program_path();

// The first thing that `main` does, with the whole command line. When this process is the updater,
// it does that work and gives the exit code to end with. Otherwise it puts back the old release
// where an updater was cut off, or clears away what a finished update left, and start-up goes on.
std::optional<int> update_startup_hook(const std::vector<std::string>& arguments);

}  // namespace ruze::app::updater
