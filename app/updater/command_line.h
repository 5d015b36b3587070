// "--check-update-and-apply": the update without a window or a log. Main thread, with nothing else
// of the program running.
#pragma once

#include <string_view>

namespace ruze::app::updater {

constexpr std::string_view CLI_OPTION = "--check-update-and-apply";

// Reports on standard output. Gives the exit code: 0 when the copy is up to date or will be once
// this process has ended, otherwise 1.
int run_cli();

}  // namespace ruze::app::updater
