#include "ruze-platform/volume_device.h"

#include <windows.h>
#include <winioctl.h>

#include <algorithm>

#include "ruze-platform/volume_hold.h"
#include "ruze-platform/windows/file_handle.h"

namespace ruze::platform {
namespace {

// READ_USN_JOURNAL_DATA_V0, under a name that does not depend on the version of the headers.
struct ReadJournalRequest {
  int64_t start_usn;
  uint32_t reason_mask = 0xFFFF'FFFF;
  uint32_t return_only_on_close = 0;
  uint64_t timeout = 0;
  uint64_t bytes_to_wait_for = 0;
  uint64_t journal_id;
};
static_assert(sizeof(ReadJournalRequest) == 40);

// FILE_NAME_INFO with room for the longest path.
struct FileName {
  DWORD size;
  wchar_t units[32768];
};

template <class Reply>
Result<> query(const Handle& file, FILE_INFO_BY_HANDLE_CLASS what, Reply& reply) {
  if (GetFileInformationByHandleEx(file.get(), what, &reply, sizeof reply)) return {};
  return fail("{}", last_os_error());  // without its code, which would mean a failed open
}

class Device : public VolumeDevice {
 public:
  explicit Device(Handle handle) : handle_(std::move(handle)) {}

  Result<size_t> read_at(uint64_t offset, MutableBytes buffer) override {
    return read_handle(handle_, offset, buffer);
  }

  Result<size_t> query_journal(MutableBytes reply) override {
    return control(FSCTL_QUERY_USN_JOURNAL, nullptr, 0, reply);
  }

  Result<> create_journal(uint64_t maximum_size, uint64_t allocation_delta) override {
    CREATE_USN_JOURNAL_DATA request{maximum_size, allocation_delta};
    TRY(control(FSCTL_CREATE_USN_JOURNAL, &request, sizeof request, {}));
    return {};
  }

  Result<size_t> read_journal(uint64_t journal_id, int64_t start_usn, MutableBytes reply) override {
    ReadJournalRequest request{.start_usn = start_usn, .journal_id = journal_id};
    return control(FSCTL_READ_USN_JOURNAL, &request, sizeof request, reply);
  }

  Result<FileState> file_state(uint64_t file_reference) override {
    const Handle file = TRY(open_by_id(file_reference));
    FILE_BASIC_INFO basic{};
    FILE_STANDARD_INFO standard{};
    TRY(query(file, FileBasicInfo, basic));
    TRY(query(file, FileStandardInfo, standard));
    FileInfo info{.modified = basic.LastWriteTime.QuadPart,
                  .created = basic.CreationTime.QuadPart,
                  .attributes = basic.FileAttributes};
    if (standard.Directory) {
      info.attributes |= attribute::Directory;
    } else {
      info.size = std::max<int64_t>(standard.EndOfFile.QuadPart, 0);
    }
    return FileState{info, standard.NumberOfLinks, standard.DeletePending != 0};
  }

  Result<std::string> file_path(uint64_t file_reference) override {
    const Handle file = TRY(open_by_id(file_reference));
    TRY(query(file, FileNameInfo, name_));
    return from_wide({name_.units, std::min<size_t>(name_.size, sizeof name_.units) / 2});
  }

 private:
  Result<size_t> control(DWORD code, void* request, DWORD request_size, MutableBytes reply) {
    DWORD size = 0;
    TRY(checked(DeviceIoControl(handle_.get(), code, request, request_size, reply.data(),
                                reply.size(), &size, nullptr)));
    return size;
  }

  Result<Handle> open_by_id(uint64_t file_reference) {
    FILE_ID_DESCRIPTOR id{};
    id.dwSize = sizeof id;
    id.Type = FileIdType;
    id.FileId.QuadPart = static_cast<LONGLONG>(file_reference);
    Handle file(OpenFileById(handle_.get(), &id, FILE_READ_ATTRIBUTES, SHARE_ALL, nullptr,
                             FILE_FLAG_BACKUP_SEMANTICS));
    if (!file) return fail(last_os_error());
    return file;
  }

  Handle handle_;
  FileName name_{};
};

}  // namespace

Result<std::unique_ptr<VolumeDevice>> open_volume_device(char letter, VolumeAccess access) {
  VolumeUse use = TRY(VolumeUse::enter(letter));
  const DWORD rights = GENERIC_READ | (access == VolumeAccess::Write ? GENERIC_WRITE : 0);
  Handle handle = TRY(open_handle(fmt::format(R"(\\.\{}:)", letter), rights, OPEN_EXISTING, 0));
  HANDLE held = handle.get();
  return hold_device(letter, std::make_unique<Device>(std::move(handle)), held, std::move(use));
}

}  // namespace ruze::platform
