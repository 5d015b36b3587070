#include "ruze-platform/process.h"

#include <cstdio>

#include "ruze-platform/os_error.h"
#include "ruze-platform/path.h"
#include "ruze-platform/windows/handle.h"
#include "ruze-platform/windows/wait.h"
#include "ruze-platform/windows/wide.h"

namespace ruze::platform {
namespace {

// The reverse of CommandLineToArgvW, for which backslashes are special only before a quote.
std::string quoted(std::string_view argument) {
  std::string out = "\"";
  size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '"') out.append(backslashes + 1, '\\');
    backslashes = c == '\\' ? backslashes + 1 : 0;
    out += c;
  }
  return out.append(backslashes, '\\') + '"';
}

HANDLE standard_handle(DWORD stream) {
  const HANDLE handle = GetStdHandle(stream);
  return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

HANDLE standard_output() { return standard_handle(STD_OUTPUT_HANDLE); }

// The stream, for Windows and for the C library, now writes to the console that we are attached to.
void write_to_console(DWORD stream, FILE* library_stream) {
  const HANDLE console =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return;
  SetStdHandle(stream, console);
  // The library took its streams from Windows as the process started, when there were none.
  (void)std::freopen("CONOUT$", "w", library_stream);
}

}  // namespace

struct Process::Native {
  Handle handle;
  ProcessId id;
};

Process::Process(std::unique_ptr<Native> native) : native_(std::move(native)) {}
Process::Process(Process&&) noexcept = default;
Process& Process::operator=(Process&&) noexcept = default;
Process::~Process() = default;

Result<Process> Process::spawn(std::string_view program,
                               const std::vector<std::string>& arguments) {
  std::string line = quoted(program);
  for (const std::string& argument : arguments) line += ' ' + quoted(argument);
  std::wstring command_line = TRY(to_wide_argument(line));
  const std::wstring path = TRY(to_wide_path(program));
  const bool is_bare_name = file_name(program) == program;

  STARTUPINFOW startup{.cb = sizeof startup};
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(is_bare_name ? nullptr : path.c_str(), command_line.data(), nullptr, nullptr,
                      FALSE, DETACHED_PROCESS, nullptr, nullptr, &startup, &started)) {
    return fail(last_os_error());
  }
  CloseHandle(started.hThread);
  return Process(std::make_unique<Native>(Handle(started.hProcess), started.dwProcessId));
}

ProcessId Process::id() const { return native_->id; }

Result<int> Process::wait() {
  DWORD code = 0;
  if (WaitForSingleObject(native_->handle.get(), INFINITE) == WAIT_FAILED ||
      !GetExitCodeProcess(native_->handle.get(), &code)) {
    return fail(last_os_error());
  }
  return static_cast<int>(code);
}

void Process::kill() { TerminateProcess(native_->handle.get(), 1); }

Result<> make_executable(std::string_view /*path*/) { return {}; }

struct HeldProcess::Native {
  Handle handle;  // none: it had ended
};

HeldProcess::HeldProcess(std::unique_ptr<Native> native) : native_(std::move(native)) {}
HeldProcess::HeldProcess(HeldProcess&&) noexcept = default;
HeldProcess& HeldProcess::operator=(HeldProcess&&) noexcept = default;
HeldProcess::~HeldProcess() = default;

Result<HeldProcess> HeldProcess::open(ProcessId id) {
  Handle process(OpenProcess(SYNCHRONIZE, FALSE, id));
  if (!process && GetLastError() != ERROR_INVALID_PARAMETER) return fail(last_os_error());
  return HeldProcess(std::make_unique<Native>(std::move(process)));
}

Result<bool> HeldProcess::wait_for_end(std::chrono::milliseconds timeout) {
  if (!native_->handle) return true;
  return wait_for_signal(native_->handle.get(), timeout);
}

ProcessId current_process_id() { return GetCurrentProcessId(); }

Result<std::string> current_executable() {
  const auto path = read_wide_text([](wchar_t* buffer, DWORD capacity) {
    return GetModuleFileNameW(nullptr, buffer, capacity);
  });
  if (!path) return fail(last_os_error());
  std::string program = program_path(from_wide(*path));
  // Wine gives a program started from a share as "UNC\server\share\...".
  if (program.starts_with(R"(UNC\)")) program.replace(0, 4, R"(\\)");
  return program;
}

bool is_elevated() {
  HANDLE opened = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &opened)) return false;
  const Handle token(opened);
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  return GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation, &size) &&
         elevation.TokenIsElevated != 0;
}

// A console window starts a program with a window of its own without standard streams, and
// attaching to its console need not give them: Wine, for one, attaches such a program as it starts,
// and attaching again fails. So a stream without a handle is opened on the console, when there is
// one; a stream that was redirected keeps its file or pipe.
void attach_parent_console() {
  if (standard_output()) return;
  const bool errors_redirected = standard_handle(STD_ERROR_HANDLE) != nullptr;
  AttachConsole(ATTACH_PARENT_PROCESS);
  write_to_console(STD_OUTPUT_HANDLE, stdout);
  if (!errors_redirected) write_to_console(STD_ERROR_HANDLE, stderr);
}

void write_standard_output(std::string_view text) {
  const HANDLE output = standard_output();
  DWORD mode = 0, count = 0;
  // A console would read bytes in its own code page.
  if (GetConsoleMode(output, &mode)) {
    const std::wstring wide = to_wide(text);
    WriteConsoleW(output, wide.data(), wide.size(), &count, nullptr);
    return;
  }
  while (!text.empty() && WriteFile(output, text.data(), text.size(), &count, nullptr) && count) {
    text.remove_prefix(count);
  }
}

}  // namespace ruze::platform
