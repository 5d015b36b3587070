// What files, folders and volumes have in common once they are handles. Any thread.
#pragma once

#include <algorithm>

#include "ruze-platform/file.h"
#include "ruze-platform/os_error.h"
#include "ruze-platform/windows/file_time.h"
#include "ruze-platform/windows/handle.h"
#include "ruze-platform/windows/wide.h"

namespace ruze::platform {

inline constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
inline constexpr size_t MAX_TRANSFER = 1 << 30;

inline Result<> checked(BOOL succeeded) {
  if (!succeeded) return fail(last_os_error());
  return {};
}

inline Result<Handle> open_handle(std::string_view path, DWORD access, DWORD disposition,
                                  DWORD flags) {
  const std::wstring wide = TRY(to_wide_path(path));
  Handle handle(CreateFileW(wide.c_str(), access, SHARE_ALL, nullptr, disposition, flags, nullptr));
  if (!handle) return fail(last_os_error());
  return handle;
}

// One positioned read. 0 bytes at the end.
inline Result<size_t> read_handle(const Handle& handle, uint64_t offset, MutableBytes buffer) {
  OVERLAPPED position{};
  position.Offset = static_cast<DWORD>(offset);
  position.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD count = 0;
  const BOOL read = ReadFile(handle.get(), buffer.data(), std::min(buffer.size(), MAX_TRANSFER),
                             &count, &position);
  TRY(checked(read || GetLastError() == ERROR_HANDLE_EOF));
  return count;
}

// From a BY_HANDLE_FILE_INFORMATION or a WIN32_FIND_DATAW, which name their fields alike.
template <class Record>
FileInfo to_file_info(const Record& found) {
  FileInfo info{.modified = ticks(found.ftLastWriteTime),
                .created = ticks(found.ftCreationTime),
                .attributes = found.dwFileAttributes};
  if (!info.is_dir()) info.size = uint64_t{found.nFileSizeHigh} << 32 | found.nFileSizeLow;
  return info;
}

inline Result<FileInfo> handle_info(const Handle& handle) {
  BY_HANDLE_FILE_INFORMATION found{};
  TRY(checked(GetFileInformationByHandle(handle.get(), &found)));
  return to_file_info(found);
}

}  // namespace ruze::platform
