#include "ruze-platform/change_watch.h"

#include <algorithm>
#include <array>

#include "ruze-base/utf.h"
#include "ruze-platform/volume_hold.h"
#include "ruze-platform/windows/file_handle.h"
#include "ruze-platform/windows/wait.h"

namespace ruze::platform {
namespace {

constexpr DWORD FILTER = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                         FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SIZE |
                         FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_CREATION;

// A chain of FILE_NOTIFY_INFORMATION.
std::vector<Notification> parse_notifications(Bytes bytes) {
  constexpr size_t HEADER_SIZE = 12;
  std::vector<Notification> notifications;
  while (bytes.size() >= HEADER_SIZE) {
    const uint32_t next = *read_le<uint32_t>(bytes, 0), action = *read_le<uint32_t>(bytes, 4);
    const auto name = slice(bytes, HEADER_SIZE, *read_le<uint32_t>(bytes, 8));
    if (!name) break;
    notifications.push_back({static_cast<FileAction>(action), utf16le_to_utf8(text_of(*name))});
    if (next == 0 || next >= bytes.size()) break;
    bytes = bytes.subspan(next);
  }
  return notifications;
}

class DirectoryChanges : public ChangeWatch {
 public:
  DirectoryChanges(Handle folder, Handle event)
      : folder_(std::move(folder)), event_(std::move(event)) {}

  // Windows writes into this object until the request has completed.
  ~DirectoryChanges() override {
    if (!requested_) return;
    DWORD size = 0;
    CancelIoEx(folder_.get(), &overlapped_);
    GetOverlappedResult(folder_.get(), &overlapped_, &size, TRUE);
  }

  Result<> request(const StopFlag& /*stop*/) override {
    if (requested_) return {};
    overlapped_ = {};
    overlapped_.hEvent = event_.get();
    TRY(checked(ReadDirectoryChangesW(folder_.get(), buffer_.data(), buffer_.size(), TRUE, FILTER,
                                      nullptr, &overlapped_, nullptr)));
    requested_ = true;
    return {};
  }

  // The request names the whole subtree.
  void cover(const Folder& /*folder*/) override {}

  Result<Notifications> wait(std::chrono::milliseconds timeout) override {
    if (!TRY(wait_for_signal(event_.get(), timeout))) return {};
    requested_ = false;
    DWORD size = 0;
    const BOOL answered = GetOverlappedResult(folder_.get(), &overlapped_, &size, FALSE);
    TRY(checked(answered || GetLastError() == ERROR_NOTIFY_ENUM_DIR));
    if (!answered || size == 0) return Notifications{.lost = true};
    return Notifications{
        parse_notifications({buffer_.data(), std::min<size_t>(size, buffer_.size())})};
  }

 private:
  Handle folder_, event_;
  OVERLAPPED overlapped_{};
  bool requested_ = false;
  alignas(DWORD) std::array<uint8_t, 65536> buffer_{};
};

}  // namespace

Result<std::unique_ptr<ChangeWatch>> open_change_watch(std::string_view folder) {
  VolumeUse use = TRY(VolumeUse::enter(folder));
  Handle handle = TRY(open_handle(folder, FILE_LIST_DIRECTORY, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED));
  Handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!event) return fail(last_os_error());
  HANDLE held = handle.get();
  return hold_watch(folder, std::make_unique<DirectoryChanges>(std::move(handle), std::move(event)),
                    held, std::move(use));
}

}  // namespace ruze::platform
