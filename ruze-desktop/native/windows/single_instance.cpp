// The instance is the thread that owns a named mutex of the session; the system lets go of it
// however the process ends, and a thread that waits for it then gets it, abandoned. Beside it, a
// named event that the instance sets once its window is open. A later start waits on both: the
// event means the window can be brought forward, the mutex that the instance has gone.
#include "ruze-desktop/native/single_instance.h"

#include "ruze-desktop/native/windows/messages.h"
// After <windows.h>, which it does not include itself.
#include <sddl.h>

#include <vector>

#include "ruze-platform/windows/handle.h"
#include "ruze-platform/windows/wide.h"

namespace ruze::desktop {
namespace {

std::wstring session_name(std::string_view name) { return L"Local\\" + platform::to_wide(name); }

// The text form of the user's security identifier; empty when it cannot be read.
std::wstring user_sid() {
  HANDLE opened = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &opened)) return {};
  const platform::Handle token(opened);
  DWORD size = 0;
  GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  std::vector<BYTE> user(size);
  wchar_t* text = nullptr;
  if (size == 0 || !GetTokenInformation(token.get(), TokenUser, user.data(), size, &size) ||
      !ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &text)) {
    return {};
  }
  std::wstring sid = text;
  LocalFree(text);
  return sid;
}

// The objects of an elevated instance would be labelled with its high integrity, and a normal
// start of the same user could not open them: it would neither wait nor bring the window forward.
// So they are labelled medium, and open to the user and the system alone, with all the rights of
// their kind (`all_access`): written out, as not every system maps generic rights in a list given.
class OpenToTheUser {
 public:
  explicit OpenToTheUser(ACCESS_MASK all_access) {
    const std::wstring sid = user_sid();
    if (sid.empty()) return;
    const std::wstring text =
        platform::to_wide(fmt::format("D:(A;;{0:#x};;;SY)(A;;{0:#x};;;{1})S:(ML;;NW;;;ME)",
                                      all_access, platform::from_wide(sid)));
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1,
                                                             &descriptor_, nullptr)) {
      attributes_.lpSecurityDescriptor = descriptor_;
    }
  }
  OpenToTheUser(const OpenToTheUser&) = delete;
  OpenToTheUser& operator=(const OpenToTheUser&) = delete;
  ~OpenToTheUser() { LocalFree(descriptor_); }

  // The system's default ones when the user cannot be told.
  SECURITY_ATTRIBUTES* attributes() {
    return attributes_.lpSecurityDescriptor ? &attributes_ : nullptr;
  }

 private:
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
  SECURITY_ATTRIBUTES attributes_{.nLength = sizeof attributes_};
};

bool is_taken(DWORD wait) { return wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED; }

}  // namespace

struct InstanceClaim::Objects {
  // Owned by this thread when the claim is the instance; else the instance's, to wait on. Empty
  // when the instance's cannot be opened, as one made by an older copy with other rights.
  platform::Handle mutex;
  // Made before the mutex, so that a later start that finds the mutex finds the event too.
  platform::Handle ready;

  // This is the instance now. A restarted instance, or one that took the place of a start that
  // ended, may hold an event that the one before it had set.
  Instance own() {
    if (ready) ResetEvent(ready.get());
    return Instance::Owned;
  }
};

InstanceClaim::InstanceClaim(std::unique_ptr<Objects> objects, Instance state)
    : objects_(std::move(objects)), state_(state) {}
InstanceClaim::InstanceClaim(InstanceClaim&&) noexcept = default;
InstanceClaim& InstanceClaim::operator=(InstanceClaim&&) noexcept = default;
InstanceClaim::~InstanceClaim() {
  if (objects_ && objects_->mutex && state_ == Instance::Owned) ReleaseMutex(objects_->mutex.get());
}

Result<InstanceClaim> InstanceClaim::make(std::string_view name) {
  OpenToTheUser event_security(EVENT_ALL_ACCESS), mutex_security(MUTEX_ALL_ACCESS);
  auto objects = std::make_unique<Objects>();
  objects->ready =
      platform::Handle(CreateEventW(event_security.attributes(), TRUE, FALSE,
                                    session_name(fmt::format("{}Ready", name)).c_str()));
  objects->mutex =
      platform::Handle(CreateMutexW(mutex_security.attributes(), TRUE, session_name(name).c_str()));
  const DWORD error = GetLastError();
  if (!objects->mutex) {
    // Access is denied to the mutex of an instance that has other rights.
    if (error != ERROR_ACCESS_DENIED) return fail("CreateMutexW failed ({})", error);
    return InstanceClaim(std::move(objects), Instance::Busy);
  }
  // An existing mutex was opened, not taken. It is free when its instance has ended while
  // another start kept it open.
  const bool owned =
      error != ERROR_ALREADY_EXISTS || is_taken(WaitForSingleObject(objects->mutex.get(), 0));
  if (!owned) return InstanceClaim(std::move(objects), Instance::Busy);
  objects->own();
  return InstanceClaim(std::move(objects), Instance::Owned);
}

void InstanceClaim::announce_ready() {
  if (state_ == Instance::Owned && objects_->ready) SetEvent(objects_->ready.get());
}

Instance InstanceClaim::wait_for_instance(std::chrono::milliseconds limit) {
  if (state_ == Instance::Owned) return state_;
  // The mutex first: an instance that set its event and then ended has gone all the same.
  std::vector<HANDLE> awaited;
  if (objects_->mutex) awaited.push_back(objects_->mutex.get());
  if (objects_->ready) awaited.push_back(objects_->ready.get());
  if (awaited.empty()) return state_;
  const DWORD woken = WaitForMultipleObjects(static_cast<DWORD>(awaited.size()), awaited.data(),
                                             FALSE, static_cast<DWORD>(limit.count()));
  const bool mutex_taken = objects_->mutex && (woken == WAIT_OBJECT_0 || woken == WAIT_ABANDONED_0);
  if (mutex_taken) state_ = objects_->own();
  return state_;
}

void InstanceClaim::ask_for_window(std::string_view package_name, std::string_view window_title) {
  HWND window =
      FindWindowW(main_window_class(package_name).c_str(), platform::to_wide(window_title).c_str());
  if (!window) return;
  // This start came from the user, so it may hand the foreground on; the instance then shows its
  // window itself, as an elevated one takes no orders from a normal process but this message.
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  AllowSetForegroundWindow(process);
  PostMessageW(window, show_request_message(package_name), 0, 0);
}

}  // namespace ruze::desktop
