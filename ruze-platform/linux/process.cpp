#include "ruze-platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <optional>

#include "ruze-platform/linux/descriptor.h"
#include "ruze-platform/linux/errno_error.h"
#include "ruze-platform/path.h"
#include "ruze-platform/thread.h"

namespace ruze::platform {
namespace {

// Starts a program in a session of its own, with nothing of ours left open, blocked or ignored.
class CleanStart {
 public:
  CleanStart() {
    posix_spawn_file_actions_init(&files_);
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
      posix_spawn_file_actions_addopen(&files_, stream, "/dev/null", O_RDWR, 0);
    }
    posix_spawn_file_actions_addclosefrom_np(&files_, STDERR_FILENO + 1);

    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_init(&attributes_);
    posix_spawnattr_setsigmask(&attributes_, &none);
    posix_spawnattr_setsigdefault(&attributes_, &all);
    posix_spawnattr_setflags(&attributes_,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  CleanStart(const CleanStart&) = delete;
  CleanStart& operator=(const CleanStart&) = delete;
  ~CleanStart() {
    posix_spawnattr_destroy(&attributes_);
    posix_spawn_file_actions_destroy(&files_);
  }

  Result<pid_t> run(char* const* words) const {
    pid_t id = 0;
    const int error = posix_spawnp(&id, words[0], &files_, &attributes_, words, environ);
    if (error != 0) return fail(errno_error(error));
    return id;
  }

 private:
  posix_spawn_file_actions_t files_{};
  posix_spawnattr_t attributes_{};
};

Result<int> reap(pid_t id) {
  constexpr int ENDED_BY_SIGNAL = 128;
  int status = 0;
  if (TEMP_FAILURE_RETRY(waitpid(id, &status, 0)) < 0) return fail(last_os_error());
  return WIFEXITED(status) ? WEXITSTATUS(status) : ENDED_BY_SIGNAL + WTERMSIG(status);
}

}  // namespace

struct Process::Native {
  pid_t id;
  std::optional<int> exit_code;

  // A child that nobody waits for would stay in the process table for as long as we run.
  ~Native() {
    if (exit_code) return;
    if (auto reaper = Thread::spawn("", [child = id] { (void)reap(child); })) reaper->detach();
  }
};

Process::Process(std::unique_ptr<Native> native) : native_(std::move(native)) {}
Process::Process(Process&&) noexcept = default;
Process& Process::operator=(Process&&) noexcept = default;
Process::~Process() = default;

Result<Process> Process::spawn(std::string_view program,
                               const std::vector<std::string>& arguments) {
  std::string native = TRY(native_path(program));
  std::vector<char*> words{native.data()};
  for (const std::string& argument : arguments) {
    if (argument.contains('\0')) return fail_on_nul();
    words.push_back(const_cast<char*>(argument.c_str()));
  }
  words.push_back(nullptr);
  const pid_t id = TRY(CleanStart().run(words.data()));
  return Process(std::make_unique<Native>(id));
}

ProcessId Process::id() const { return native_->id; }

Result<int> Process::wait() {
  if (!native_->exit_code) native_->exit_code = TRY(reap(native_->id));
  return *native_->exit_code;
}

void Process::kill() {
  // Once it has been waited for, the id may be somebody else's.
  if (!native_->exit_code) ::kill(native_->id, SIGKILL);
}

Result<> make_executable(std::string_view path) {
  if (chmod(TRY(native_path(path)).c_str(), 0755) != 0) return fail(last_os_error());
  return {};
}

// A pidfd names the process itself, not its id, which may pass to another once it has been reaped.
struct HeldProcess::Native {
  Descriptor process;  // none: it had ended
};

HeldProcess::HeldProcess(std::unique_ptr<Native> native) : native_(std::move(native)) {}
HeldProcess::HeldProcess(HeldProcess&&) noexcept = default;
HeldProcess& HeldProcess::operator=(HeldProcess&&) noexcept = default;
HeldProcess::~HeldProcess() = default;

Result<HeldProcess> HeldProcess::open(ProcessId id) {
  Descriptor process(static_cast<int>(syscall(SYS_pidfd_open, id, 0)));
  if (!process && errno != ESRCH) return fail(last_os_error());
  return HeldProcess(std::make_unique<Native>(std::move(process)));
}

Result<bool> HeldProcess::wait_for_end(std::chrono::milliseconds timeout) {
  if (!native_->process) return true;
  pollfd ended{.fd = native_->process.get(), .events = POLLIN};
  const int ready = TEMP_FAILURE_RETRY(poll(&ended, 1, static_cast<int>(timeout.count())));
  if (ready < 0) return fail(last_os_error());
  return ready > 0;
}

ProcessId current_process_id() { return getpid(); }

Result<std::string> current_executable() {
  // After an update has replaced the file, the system adds this to its name.
  constexpr std::string_view REPLACED = " (deleted)";
  char buffer[PATH_MAX];
  const ssize_t size = readlink("/proc/self/exe", buffer, sizeof buffer);
  if (size < 0) return fail(last_os_error());
  std::string_view native(buffer, size);
  if (native.ends_with(REPLACED)) native.remove_suffix(REPLACED.size());
  return program_path(native);
}

bool is_elevated() { return geteuid() == 0; }

void attach_parent_console() {}

void write_standard_output(std::string_view text) {
  while (!text.empty()) {
    const ssize_t count = TEMP_FAILURE_RETRY(write(STDOUT_FILENO, text.data(), text.size()));
    if (count <= 0) return;
    text.remove_prefix(count);
  }
}

}  // namespace ruze::platform
