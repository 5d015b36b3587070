#include "ruze-platform/windows/wide.h"

#include <windows.h>

#include "ruze-base/utf.h"
#include "ruze-platform/os_error.h"
#include "ruze-platform/path.h"

namespace ruze::platform {

std::string from_wide(std::wstring_view text) {
  return to_utf8(std::u16string(text.begin(), text.end()));
}

std::wstring to_wide(std::string_view text) {
  const std::u16string units = to_utf16(text);
  return {units.begin(), units.end()};
}

Result<std::wstring> to_wide_argument(std::string_view text) {
  if (text.contains('\0')) return fail_on_nul();
  return to_wide(text);
}

Result<std::wstring> full_path(const std::wstring& path) {
  if (path.starts_with(LR"(\\?\)")) return path;
  const auto full = read_wide_text([&](wchar_t* buffer, DWORD capacity) {
    return GetFullPathNameW(path.c_str(), capacity, buffer, nullptr);
  });
  if (!full) return fail(last_os_error());
  return *full;
}

std::wstring extended_path(const std::wstring& full) {
  if (full.starts_with(LR"(\\?\)")) return full;
  return full.starts_with(LR"(\\)") ? LR"(\\?\UNC)" + full.substr(1) : LR"(\\?\)" + full;
}

Result<std::wstring> to_wide_path(std::string_view path) {
  std::wstring wide = TRY(to_wide_argument(path));
  if (wide.size() <= MAX_PLAIN_PATH) return wide;
  return extended_path(TRY(full_path(wide)));
}

Result<std::string> native_path(std::string_view path) {
  return from_wide(TRY(to_wide_path(path)));
}

std::string program_path(std::string_view native) {
  if (native.starts_with(R"(\\?\UNC\)")) return R"(\\)" + std::string(native.substr(8));
  if (native.starts_with(R"(\\?\)")) return std::string(native.substr(4));
  return std::string(native);
}

}  // namespace ruze::platform
