// duvoro-headless [--elevated | --check-update-and-apply]: the real application, with standard
// input and output in place of the window. It is test equipment and is never shipped. The end of
// the input shuts it down. Packed as a release, it updates itself as the program does.
#include <algorithm>
#include <iostream>

#include "app/indexing/lifecycle.h"
#include "app/state/startup.h"
#include "app/updater/background_check.h"
#include "app/updater/client/updater_process.h"
#include "app/updater/command_line.h"
#include "ruze-platform/environment.h"
#include "ruze-platform/thread.h"
#include "tests/headless/calls.h"
#include "tests/headless/reporting_desktop.h"

namespace ruze::headless {
namespace {

// Returns only when it cannot start.
Result<> run(bool elevated) {
  const auto state = app::create_app_state(elevated);
  const auto desktop = std::make_shared<ReportingDesktop>();
  state->set_app_handle(desktop);
  TRY(app::start_indexing(*state));
  app::updater::start_update_check(*state);

  Calls calls(state);
  // A thread of its own, because a command may ask for the exit while the input stays open.
  const platform::Thread reader = TRY(platform::Thread::spawn("input", [&] {
    std::ios::sync_with_stdio(false);
    for (std::string line; std::getline(std::cin, line);) calls.start(line);
    desktop->exit_requests.send(0);
  }));
  const int exit_code = *desktop->exit_requests.receive();
  calls.finish();
  app::shutdown(*state);
  app::exit_process(exit_code);
}

}  // namespace
}  // namespace ruze::headless

int main(int argc, char** argv) {
  const auto arguments = ruze::platform::process_arguments(argc, argv);
  if (const auto updated = ruze::app::updater::update_startup_hook(arguments)) {
    ruze::app::exit_process(*updated);
  }
  if (std::ranges::count(arguments, ruze::app::updater::CLI_OPTION) > 0) {
    ruze::app::exit_process(ruze::app::updater::run_cli());
  }
  const bool elevated = std::ranges::count(arguments, "--elevated") > 0;
  fmt::print(stderr, "duvoro-headless: {}\n", ruze::headless::run(elevated).error());
  ruze::app::exit_process(1);
}
