#include "ruze-platform/os_error.h"

#include <windows.h>

#include "ruze-base/unicode.h"
#include "ruze-platform/windows/wide.h"

namespace ruze::platform {

std::string os_error_text(uint32_t code) {
  wchar_t buffer[2048];
  const DWORD size = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                    nullptr, code, 0, buffer, std::size(buffer), nullptr);
  if (size == 0) return "Unknown error.";
  return std::string(trim_end(from_wide({buffer, size})));
}

Error last_os_error() { return os_error(GetLastError()); }

}  // namespace ruze::platform
