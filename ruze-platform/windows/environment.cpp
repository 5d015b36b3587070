#include "ruze-platform/environment.h"

#include <windows.h>

#include <shellapi.h>

#include "ruze-platform/windows/optional_call.h"
#include "ruze-platform/windows/wide.h"

namespace ruze::platform {

std::optional<std::string> environment_variable(const std::string& name) {
  const auto value = read_wide_text([&](wchar_t* buffer, DWORD capacity) {
    return GetEnvironmentVariableW(to_wide(name).c_str(), buffer, capacity);
  });
  if (!value) return std::nullopt;
  return from_wide(*value);
}

std::string temp_folder() {
  auto* const newer =
      find_function<DWORD(DWORD, LPWSTR)>(GetModuleHandleW(L"kernel32.dll"), "GetTempPath2W");
  const auto folder = read_wide_text([&](wchar_t* buffer, DWORD capacity) {
    return (newer ? newer : GetTempPathW)(capacity, buffer);
  });
  return from_wide(folder.value_or(L"."));
}

// What `main` is given is in the ANSI code page, which loses letters.
std::vector<std::string> process_arguments(int /*argc*/, char** /*argv*/) {
  int count = 0;
  wchar_t** const words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 0; words && i < count; ++i) arguments.push_back(from_wide(words[i]));
  LocalFree(static_cast<HLOCAL>(words));
  return arguments;
}

}  // namespace ruze::platform
