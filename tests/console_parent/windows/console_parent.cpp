// console-parent PROGRAM [ARGUMENT...]: in a console of its own, starts PROGRAM as cmd.exe starts a
// program with a window, with no standard streams, or with only its output redirected to the file
// that the variable DUVORO_REDIRECT names. It waits for the end and prints the lines that PROGRAM
// left in the console, then "exit N". Test equipment for the Windows build.
#include <windows.h>

#include <string>
#include <vector>

namespace {

// The reverse of CommandLineToArgvW: every argument is quoted.
std::wstring command_line(int count, wchar_t** arguments) {
  std::wstring line;
  for (int i = 1; i < count; ++i) {
    if (i > 1) line += L' ';
    line += L'"';
    size_t backslashes = 0;
    for (const wchar_t* c = arguments[i]; *c; ++c) {
      if (*c == L'"') line.append(backslashes + 1, L'\\');
      backslashes = *c == L'\\' ? backslashes + 1 : 0;
      line += *c;
    }
    line.append(backslashes, L'\\');
    line += L'"';
  }
  return line;
}

// The exit code, or -1 when the program cannot be started.
long run(std::wstring line, HANDLE output) {
  STARTUPINFOW startup{.cb = sizeof startup, .dwFlags = STARTF_USESTDHANDLES, .hStdOutput = output};
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, output != nullptr, 0, nullptr,
                      nullptr, &startup, &started)) {
    return -1;
  }
  WaitForSingleObject(started.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(started.hProcess, &code);
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return static_cast<long>(code);
}

// The console's lines, without their trailing spaces.
std::wstring console_text() {
  const HANDLE screen =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(screen, &info);
  std::wstring text;
  const SHORT rows = info.dwCursorPosition.Y + (info.dwCursorPosition.X > 0 ? 1 : 0);
  for (SHORT row = 0; row < rows; ++row) {
    std::wstring line(info.dwSize.X, L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(screen, line.data(), line.size(), {0, row}, &read);
    line.resize(line.find_last_not_of(L' ') + 1);
    text += line + L'\n';
  }
  CloseHandle(screen);
  return text;
}

void print(HANDLE output, const std::wstring& text) {
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), text.size(), nullptr, 0, nullptr, nullptr);
  std::string bytes(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), text.size(), bytes.data(), size, nullptr, nullptr);
  DWORD written = 0;
  WriteFile(output, bytes.data(), bytes.size(), &written, nullptr);
}

}  // namespace

int wmain(int count, wchar_t** arguments) {
  const HANDLE report = GetStdHandle(STD_OUTPUT_HANDLE);
  FreeConsole();
  if (!AllocConsole()) return 2;
  HANDLE output = nullptr;
  wchar_t file[MAX_PATH];
  if (GetEnvironmentVariableW(L"DUVORO_REDIRECT", file, MAX_PATH)) {
    SECURITY_ATTRIBUTES inherited{.nLength = sizeof inherited, .bInheritHandle = TRUE};
    output =
        CreateFileW(file, GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS, 0, nullptr);
    if (output == INVALID_HANDLE_VALUE) return 2;
  }
  const long code = run(command_line(count, arguments), output);
  if (output) CloseHandle(output);
  print(report, console_text() + L"exit " + std::to_wstring(code) + L'\n');
  return 0;
}
