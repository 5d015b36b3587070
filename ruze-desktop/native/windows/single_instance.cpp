#include "ruze-desktop/native/single_instance.h"

#include "ruze-desktop/native/windows/messages.h"
#include "ruze-platform/windows/handle.h"
#include "ruze-platform/windows/wide.h"

namespace ruze::desktop {
namespace {

// How long a later start waits for the instance to have a window: WebView2 alone may take 30 s to
// start, and the window comes after it.
constexpr DWORD READY_WAIT_MS = 60'000;

platform::Handle instance_mutex;
// Set by the instance once its window is open. Made before the mutex, so that a later start that
// finds the mutex finds the event too.
platform::Handle ready_event;
// Whether `ready_event` was made by the instance: one made by us would never be set.
bool ready_event_is_the_instances = false;

std::wstring session_name(std::string_view name) { return L"Local\\" + platform::to_wide(name); }

}  // namespace

Result<Instance> claim_instance(std::string_view name) {
  platform::Handle ready(
      CreateEventW(nullptr, TRUE, FALSE, session_name(fmt::format("{}Ready", name)).c_str()));
  ready_event_is_the_instances = ready && GetLastError() == ERROR_ALREADY_EXISTS;
  ready_event = std::move(ready);
  platform::Handle mutex(CreateMutexW(nullptr, FALSE, session_name(name).c_str()));
  const DWORD error = GetLastError();
  // Access is denied to the mutex of an instance with higher rights.
  if (error == (mutex ? ERROR_ALREADY_EXISTS : ERROR_ACCESS_DENIED)) return Instance::Busy;
  if (!mutex) return fail("CreateMutexW failed ({})", error);
  instance_mutex = std::move(mutex);
  // A restarted instance may have kept the event of the one before it open while it waited.
  if (ready_event) ResetEvent(ready_event.get());
  return Instance::Owned;
}

void announce_instance_ready() {
  if (instance_mutex && ready_event) SetEvent(ready_event.get());
}

void activate_running_instance(std::string_view package_name, std::string_view window_title) {
  // The instance may still be starting, and its window not yet be there.
  if (ready_event_is_the_instances) WaitForSingleObject(ready_event.get(), READY_WAIT_MS);
  HWND window =
      FindWindowW(main_window_class(package_name).c_str(), platform::to_wide(window_title).c_str());
  if (!window) return;
  ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(window);
}

}  // namespace ruze::desktop
