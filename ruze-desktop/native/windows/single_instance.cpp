#include "ruze-desktop/native/single_instance.h"

#include "ruze-desktop/native/windows/messages.h"
#include "ruze-platform/windows/handle.h"
#include "ruze-platform/windows/wide.h"

namespace ruze::desktop {
namespace {
platform::Handle instance_mutex;
}

Result<Instance> claim_instance(std::string_view name) {
  const std::wstring session_name = L"Local\\" + platform::to_wide(name);
  platform::Handle mutex(CreateMutexW(nullptr, FALSE, session_name.c_str()));
  const DWORD error = GetLastError();
  // Access is denied to the mutex of an instance with higher rights.
  if (error == (mutex ? ERROR_ALREADY_EXISTS : ERROR_ACCESS_DENIED)) return Instance::Busy;
  if (!mutex) return fail("CreateMutexW failed ({})", error);
  instance_mutex = std::move(mutex);
  return Instance::Owned;
}

void activate_running_instance(std::string_view package_name, std::string_view window_title) {
  HWND window =
      FindWindowW(main_window_class(package_name).c_str(), platform::to_wide(window_title).c_str());
  if (!window) return;
  ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(window);
}

}  // namespace ruze::desktop
