// The notices come to a message-only window on a thread of its own, which does nothing else, so
// that closing the handles never waits for the program's own window. Locks and dismounts come as
// custom events of the same registrations.
#include "ruze-platform/volume_hold.h"

#include <windows.h>
// After windows.h.
#include <dbt.h>

#include <future>
#include <optional>

#include "ruze-base/log.h"
#include "ruze-platform/os_error.h"
#include "ruze-platform/thread.h"
#include "ruze-platform/windows/volume_events.h"

namespace ruze::platform {
namespace {

constexpr log::Target LOG{"ruze_platform::volumes"};
constexpr wchar_t WINDOW_CLASS[] = L"KRVDuvoroVolumeNotices";

std::optional<VolumeNotice> notice_of(WPARAM event, const DEV_BROADCAST_HANDLE& about) {
  switch (event) {
    case DBT_DEVICEQUERYREMOVE:
      return VolumeNotice::RemovalAsked;
    case DBT_DEVICEQUERYREMOVEFAILED:
      return VolumeNotice::RemovalFailed;
    case DBT_DEVICEREMOVEPENDING:
    case DBT_DEVICEREMOVECOMPLETE:
      return VolumeNotice::Removed;
    case DBT_CUSTOMEVENT:
      return notice_of_event(about.dbch_eventguid);
    default:
      return std::nullopt;
  }
}

LRESULT CALLBACK receive(HWND window, UINT message, WPARAM event, LPARAM data) {
  if (message != WM_DEVICECHANGE) return DefWindowProcW(window, message, event, data);
  const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(data);
  if (header && header->dbch_devicetype == DBT_DEVTYP_HANDLE) {
    const auto& about = *reinterpret_cast<const DEV_BROADCAST_HANDLE*>(header);
    if (const std::optional<VolumeNotice> notice = notice_of(event, about)) {
      notice_arrived(about.dbch_hdevnotify, *notice);
    }
  }
  // Grants the removal: every handle of ours on the volume is closed by now.
  return TRUE;
}

HWND make_window() {
  const HINSTANCE program = GetModuleHandleW(nullptr);
  const WNDCLASSW kind{.lpfnWndProc = receive, .hInstance = program, .lpszClassName = WINDOW_CLASS};
  if (!RegisterClassW(&kind) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
  return CreateWindowExW(0, WINDOW_CLASS, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, program,
                         nullptr);
}

// Made at the first use. Null when it cannot be: handles are then held without notices.
HWND notice_window() {
  static const HWND window = [] {
    std::promise<HWND> made;
    std::future<HWND> answer = made.get_future();
    const Result<> started = spawn_detached("krv-devices", [&made] {
      const HWND receiver = make_window();
      const Error error = last_os_error();
      made.set_value(receiver);  // the last use of `made`, which its maker then drops
      if (!receiver) return LOG.warn("no window for device notices: {}", error);
      MSG message;
      while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    });
    if (!started) LOG.warn("no thread for device notices: {}", started.error());
    return started ? answer.get() : nullptr;
  }();
  return window;
}

void send_to(void* registration, WPARAM event, const GUID& custom_event) {
  DEV_BROADCAST_HANDLE sent{};
  sent.dbch_size = sizeof sent;
  sent.dbch_devicetype = DBT_DEVTYP_HANDLE;
  sent.dbch_hdevnotify = registration;
  sent.dbch_eventguid = custom_event;
  SendMessageW(notice_window(), WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(&sent));
}

}  // namespace

bool deliver_volume_event(char letter, const GUID& event) {
  const std::vector<void*> registrations = registrations_on(letter);
  for (void* registration : registrations) send_to(registration, DBT_CUSTOMEVENT, event);
  return !registrations.empty();
}

namespace notice_registration {

void* add(void* handle) {
  const HWND window = notice_window();
  if (!window) return nullptr;
  DEV_BROADCAST_HANDLE filter{};
  filter.dbch_size = sizeof filter;
  filter.dbch_devicetype = DBT_DEVTYP_HANDLE;
  filter.dbch_handle = handle;
  void* registration = RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
  if (!registration) LOG.debug("no device notices for a handle: {}", last_os_error());
  return registration;
}

void remove(void* registration) { UnregisterDeviceNotification(registration); }

void send(const std::vector<void*>& registrations, VolumeNotice notice) {
  constexpr WPARAM EVENTS[] = {DBT_DEVICEQUERYREMOVE, DBT_DEVICEQUERYREMOVEFAILED,
                               DBT_DEVICEREMOVECOMPLETE, DBT_CUSTOMEVENT, DBT_CUSTOMEVENT};
  for (void* registration : registrations) {
    send_to(registration, EVENTS[static_cast<size_t>(notice)], event_of_notice(notice));
  }
}

}  // namespace notice_registration
}  // namespace ruze::platform
