// krv-duvoro: the program with its window. Start-up runs on the main thread in one straight line,
// then the window's event loop owns that thread until the process ends.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/commands/dispatcher.h"
#include "app/indexing/lifecycle.h"
#include "app/program/app_context.h"
#include "app/shell/desktop_shell.h"
#include "app/shell/hotkey_setup.h"
#include "app/state/startup.h"
#include "app/updater/background_check.h"
#include "app/updater/client/updater_process.h"
#include "app/updater/command_line.h"
#include "app/version.h"
#include "ruze-base/log.h"
#include "ruze-desktop/native/application.h"
#include "ruze-desktop/native/event_loop.h"
#include "ruze-desktop/native/single_instance.h"
#include "ruze-desktop/shell.h"
#include "ruze-platform/environment.h"
#include "ruze-platform/path.h"
#include "ruze-platform/process.h"
#include "ruze-platform/thread.h"

namespace ruze::app {
namespace {

using desktop::Application;

constexpr log::Target LOG{"krv_duvoro"};
constexpr log::Target WIN_LOG{"krv_duvoro::win"};
constexpr log::Target INDEXER_LOG{"krv_duvoro::indexer"};

constexpr std::string_view VERSION_OPTION = "--version";
constexpr std::string_view INSTANCE_NAME = "KRVDuvoroSingleInstance";
// An elevated relaunch starts while the old instance is still saving its index.
constexpr int RESTARTED_TRIES = 300;
constexpr std::chrono::milliseconds BETWEEN_TRIES(100);
constexpr size_t CONTEXT_STACK_SIZE = size_t{8} << 20;
constexpr int CONTEXT_FAILED = 101;

enum class Claim { Owned, Busy };

// The error says why the check could not be made; start-up then goes on without it.
Result<Claim> acquire_single_instance(bool restarted) {
  const int tries = restarted ? RESTARTED_TRIES : 1;
  for (int tried = 1;; ++tried) {
    if (TRY(desktop::claim_instance(INSTANCE_NAME)) == desktop::Instance::Owned) {
      return Claim::Owned;
    }
    if (tried == tries) return Claim::Busy;
    std::this_thread::sleep_for(BETWEEN_TRIES);
  }
}

// Built on a thread with a large stack, as the window's own start-up may need one.
desktop::AppContext context_or_exit() {
  std::optional<desktop::AppContext> context;
  auto thread = platform::Thread::spawn(
      "build-app-context", [&] { context = build_app_context(); }, CONTEXT_STACK_SIZE);
  if (!thread) {
    fmt::print(stderr, "unable to create thread with 8MiB stack: {}\n", thread.error());
    exit_process(CONTEXT_FAILED);
  }
  if (!thread->join() || !context) {
    fmt::print(stderr, "building the generated application context failed\n");
    exit_process(CONTEXT_FAILED);
  }
  return std::move(*context);
}

// Without a window nothing else would tell the user that the program does not run.
void report_no_user_interface(const Error& error) {
  LOG.error("cannot start the user interface: {}", error);
  log::flush();
  desktop::show_error(PRODUCT_NAME, error.full());
}

Application::Handlers window_handlers(const std::shared_ptr<AppState>& state) {
  auto dispatcher = std::make_shared<Dispatcher>(state);
  return {
      .on_command =
          [dispatcher](std::string_view command, const json::Value& args,
                       Application::Reply reply) {
            dispatcher->invoke(command, args, std::move(reply));
          },
      .on_close_request =
          [state](Application& application) {
            if (close_main_window(*state, application.window())) application.request_exit(0);
          },
      .on_hotkey =
          [](Application& application) {
            toggle_main_window(application.window(), application.window().is_focused());
          },
      .on_window_failure =
          [](Application& application, const Error& error) {
            report_no_user_interface(error);
            application.request_exit(1);
          },
      .on_exit =
          [state](int exit_code) {
            shutdown(*state);
            exit_process(exit_code);
          },
  };
}

void add_tray(Application& application) {
  std::vector<desktop::MenuItem> menu{
      {"Show " + std::string(PRODUCT_NAME), [&] { show_main_window(application.window()); }},
      {"Quit", [&] { application.request_exit(0); }},
  };
  const Result<> added = application.add_tray(std::move(menu), [&](bool window_was_in_front) {
    toggle_main_window(application.window(), window_was_in_front);
  });
  if (!added) LOG.error("tray icon unavailable: {}", added.error());
}

// The background work starts once the window can hear of it.
void app_setup(const std::shared_ptr<AppState>& state,
               const std::shared_ptr<Application>& application) {
  state->set_app_handle(application);
  add_tray(*application);
  setup_hotkey(*state);
  const Result<> started = start_indexing(*state);
  if (!started) INDEXER_LOG.error("cannot start startup thread: {}", started.error());
  updater::start_update_check(*state);
}

[[noreturn]] void run_program(bool restarted) {
  const Result<Claim> claim = acquire_single_instance(restarted);
  // An instance that ends before its window is open leaves this start to be the instance.
  if (claim && *claim == Claim::Busy &&
      desktop::activate_running_instance(PACKAGE_NAME, PRODUCT_NAME) == desktop::Instance::Busy) {
    exit_process(0);
  }

  const auto state = create_app_state(platform::is_elevated());
  if (!claim) WIN_LOG.warn("{}; single-instance check skipped", claim.error());
  auto application = std::make_shared<Application>(context_or_exit(), window_handlers(state));
  if (const Result<> opened =
          application->open_window(platform::join_path(state->data_dir, "webview"));
      !opened) {
    report_no_user_interface(opened.error());
    exit_process(1);
  }
  desktop::announce_instance_ready();
  app_setup(state, application);
  application->run();
}

bool has_option(const std::vector<std::string>& arguments, std::string_view option) {
  return std::ranges::find(arguments, option) != arguments.end();
}

}  // namespace
}  // namespace ruze::app

int main(int argc, char** argv) {
  using namespace ruze;
  const std::vector<std::string> arguments = platform::process_arguments(argc, argv);
  if (const auto exit_code = app::updater::update_startup_hook(arguments)) {
    app::exit_process(*exit_code);
  }
  if (app::has_option(arguments, app::VERSION_OPTION)) {
    platform::attach_parent_console();
    platform::write_standard_output(fmt::format("{}\n", app::version()));
    app::exit_process(0);
  }
  if (app::has_option(arguments, app::updater::CLI_OPTION)) {
    platform::attach_parent_console();
    app::exit_process(app::updater::run_cli());
  }
  app::run_program(app::has_option(arguments, desktop::RESTARTED_OPTION));
}
