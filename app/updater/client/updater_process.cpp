#include "app/updater/client/updater_process.h"

#include <algorithm>

#include "app/updater/client/sha256.h"
#include "app/updater/client/staging.h"
#include "app/updater/client/swap.h"
#include "ruze-base/strings.h"
#include "ruze-platform/directory.h"
#include "ruze-platform/file.h"
#include "ruze-platform/path.h"
#include "ruze-platform/process.h"

namespace ruze::app::updater {
namespace {

using namespace std::chrono_literals;
using platform::ProcessId;

// "--apply-update-after PROCESS [--then-restart]". Every older release starts this one so.
constexpr std::string_view APPLY_OPTION = "--apply-update-after";
constexpr std::string_view RESTART_OPTION = "--then-restart";

// A virus scanner takes its time over a new program; the old one saves its index before it ends.
constexpr auto START_TIMEOUT = 2min;
constexpr auto EXIT_TIMEOUT = 30min;

Result<> await_ready(const Installation& installation, platform::Process& updater) {
  constexpr auto STEP = 20ms;
  platform::HeldProcess running = TRY(platform::HeldProcess::open(updater.id()));
  for (auto waited = 0ms; waited < START_TIMEOUT; waited += STEP) {
    if (TRY(running.wait_for_end(STEP))) {
      return fail("it ended with code {}", TRY(updater.wait()));
    }
    if (platform::exists(installation.ready_sign())) return {};
  }
  return fail("it does not answer");
}

// Gives the lock once the program has ended. The program is held before it hears that we are
// ready: it may end at once then, as on the command line, and its id pass to another process.
Result<platform::FileLock> take_over(const Installation& installation, ProcessId program_id) {
  platform::HeldProcess program = TRY(platform::HeldProcess::open(program_id));
  platform::FileLock lock = TRY(installation.lock());
  if (!is_staged(installation)) return fail("no release is staged");
  (void)platform::remove_file(installation.last_error());
  TRY(real_swap_files().write(installation.ready_sign(), ""));
  if (!TRY(program.wait_for_end(EXIT_TIMEOUT))) {
    return fail("the program did not end");
  }
  return lock;
}

Result<> apply_after(const Installation& installation, ProcessId program, Restart restart) {
  // The updater has neither a window nor a log: the program reports this at its next start.
  const auto noted = [&]<class T>(Result<T> result) {
    if (!result) (void)real_swap_files().write(installation.last_error(), result.error().full());
    return result;
  };
  Result<> applied;
  {
    const platform::FileLock lock = TRY(noted(take_over(installation, program)));
    applied = noted(swap_in(installation));
  }
  // After a failure too: the user is waiting for the window to come back.
  if (restart == Restart::Yes) {
    TRY(noted(with_context(platform::Process::spawn(installation.program(), {}),
                           "cannot restart the program")));
  }
  return applied;
}

Result<> run_updater(const std::vector<std::string>& arguments) {
  const auto program = parse_number<ProcessId>(arguments.size() > 2 ? arguments[2] : "");
  if (!program) return fail("{} needs a process id", APPLY_OPTION);
  const Restart restart =
      std::ranges::count(arguments, RESTART_OPTION) ? Restart::Yes : Restart::No;
  const std::string executable = TRY(platform::current_executable());
  const Installation installation = TRY(Installation::around_updater(executable));
  return apply_after(installation, *program, restart);
}

// It runs with this program's rights, which may be an administrator's. Held from its check until
// it has started, so that on Windows nobody can change or replace it meanwhile.
Result<std::unique_ptr<HeldFile>> check_updater(const Installation& installation) {
  const Manifest staged = TRY(read_staged_manifest(installation, real_swap_files()));
  const auto listed = staged.files.find(staged.program);
  Result<std::unique_ptr<HeldFile>> updater = real_swap_files().hold(installation.updater());
  const auto is_verified = [&] {
    if (listed == staged.files.end() || !updater || (*updater)->link_count() > 1) return false;
    const Result<std::string> program = (*updater)->read(MAX_PACKAGE_SIZE + 1);
    return program && FileDigest{program->size(), sha256_hex(*program)} == listed->second;
  };
  if (!is_verified()) return fail("the staged updater is not the program that was verified");
  return std::move(*updater);
}

Result<platform::Process> spawn_checked(const Installation& installation,
                                        const std::vector<std::string>& arguments) {
  const std::unique_ptr<HeldFile> checked = TRY(check_updater(installation));
  return platform::Process::spawn(installation.updater(), arguments);
}

}  // namespace

Result<> start_updater(const Installation& installation, Restart restart) {
  std::vector<std::string> arguments{std::string(APPLY_OPTION),
                                     std::to_string(platform::current_process_id())};
  if (restart == Restart::Yes) arguments.emplace_back(RESTART_OPTION);
  platform::Process updater = TRY(spawn_checked(installation, arguments));
  const Result<> ready = await_ready(installation, updater);
  if (!ready) updater.kill();
  return ready;
}

Result<> tidy_up_at_start(std::string_view executable, const SwapFiles& files,
                          const platform::Clock& clock) {
  TRY(recover_swap(platform::parent_path(executable), platform::file_name(executable), files,
                   clock));
  const std::optional<Installation> installation = TRY(Installation::around(executable));
  if (!installation || is_staged(*installation)) return {};
  for (const std::string& folder :
       {installation->staged(), installation->replaced(), installation->discarded()}) {
    if (!platform::exists(folder)) continue;
    const platform::FileLock lock = TRY(installation->lock());
    if (!is_staged(*installation)) (void)platform::remove_tree(folder);
  }
  return {};
}

const Result<std::string>& program_path() {
  static const Result<std::string> path = platform::current_executable();
  return path;
}

std::optional<int> update_startup_hook(const std::vector<std::string>& arguments) {
  if (arguments.size() > 1 && arguments[1] == APPLY_OPTION) return run_updater(arguments) ? 0 : 1;
  if (program_path()) (void)tidy_up_at_start(*program_path());
  return std::nullopt;
}

}  // namespace ruze::app::updater
