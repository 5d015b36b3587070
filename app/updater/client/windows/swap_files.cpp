// The files of a swap on Windows: a checked file is held with no sharing but reading until it has
// moved, and moved through that handle, so that it is the file that moves whatever the folder's
// other writers do.
#include <algorithm>
#include <vector>

#include "app/updater/client/swap_files.h"
#include "ruze-platform/windows/file_handle.h"
#include "ruze-platform/windows/wide.h"

namespace ruze::app::updater {
namespace {

using platform::checked;
using platform::Handle;

Result<BY_HANDLE_FILE_INFORMATION> describe(const Handle& handle) {
  BY_HANDLE_FILE_INFORMATION found{};
  TRY(checked(GetFileInformationByHandle(handle.get(), &found)));
  return found;
}

// The absolute form that a rename through a handle takes.
Result<std::wstring> absolute_path(std::string_view path) {
  const std::wstring wide = TRY(platform::to_wide_path(path));
  if (wide.starts_with(LR"(\\?\)")) return wide;
  return platform::full_path(wide);
}

// Removes a file, or a link itself, that stands at `path`: what is made there is made anew.
Result<> remove_what_stands(const std::wstring& path) {
  if (DeleteFileW(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND) return {};
  return fail(platform::last_os_error());
}

class WindowsHeldFile : public HeldFile {
 public:
  WindowsHeldFile(Handle handle, uint32_t links) : handle_(std::move(handle)), links_(links) {}

  Result<std::string> read(size_t max_size) const override {
    std::string content;
    std::vector<uint8_t> buffer(1 << 16);
    while (content.size() < max_size) {
      const size_t wanted = std::min(buffer.size(), max_size - content.size());
      const size_t count =
          TRY(platform::read_handle(handle_, content.size(), MutableBytes(buffer.data(), wanted)));
      if (count == 0) break;
      content.append(reinterpret_cast<const char*>(buffer.data()), count);
    }
    return content;
  }

  uint32_t link_count() const override { return links_; }

  // SetFileInformationByHandle with FileRenameInfo needs the handle's DELETE access and takes an
  // absolute path; it is refused when the file to be replaced is open, as a running program is.
  Result<> move_to(std::string_view to) override {
    const std::wstring target = TRY(absolute_path(to));
    const size_t name_bytes = target.size() * sizeof(wchar_t);
    std::vector<std::byte> record(sizeof(FILE_RENAME_INFO) + name_bytes);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(record.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(name_bytes);
    std::copy_n(target.c_str(), target.size() + 1, rename->FileName);
    return checked(SetFileInformationByHandle(handle_.get(), FileRenameInfo, rename,
                                              static_cast<DWORD>(record.size())));
  }

 private:
  Handle handle_;
  uint32_t links_;
};

}  // namespace

Result<std::unique_ptr<HeldFile>> SwapFiles::hold(std::string_view path) const {
  const std::wstring wide = TRY(platform::to_wide_path(path));
  // Others may read it, but neither write, rename nor delete it while it is held.
  Handle handle(CreateFileW(wide.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!handle) return fail(platform::last_os_error());
  const BY_HANDLE_FILE_INFORMATION found = TRY(describe(handle));
  if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return fail(platform::os_error(platform::os_code::AccessDenied));
  }
  return std::make_unique<WindowsHeldFile>(std::move(handle), found.nNumberOfLinks);
}

Result<> SwapFiles::write(std::string_view path, std::string_view content, Kind /*kind*/) const {
  const std::wstring wide = TRY(platform::to_wide_path(path));
  TRY(remove_what_stands(wide));
  // CREATE_NEW fails on any name that stands there, a link included, instead of following it.
  const Handle file(CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return fail(platform::last_os_error());
  while (!content.empty()) {
    DWORD count = 0;
    const DWORD wanted =
        static_cast<DWORD>(std::min<size_t>(content.size(), platform::MAX_TRANSFER));
    TRY(checked(WriteFile(file.get(), content.data(), wanted, &count, nullptr)));
    content.remove_prefix(count);
  }
  return checked(FlushFileBuffers(file.get()));
}

// CopyFileW copies the attributes and the streams, but not the security descriptor; told to fail
// when the name exists, it follows no link that stands there.
Result<> SwapFiles::copy(std::string_view from, std::string_view to) const {
  const std::wstring source = TRY(platform::to_wide_path(from));
  const std::wstring target = TRY(platform::to_wide_path(to));
  TRY(remove_what_stands(target));
  return checked(CopyFileW(source.c_str(), target.c_str(), TRUE));
}

// CreateHardLinkW gives the file a second name on a file system that has them (NTFS), and fails
// when the new name exists; elsewhere it fails, and a copy has to do.
Result<> SwapFiles::keep(std::string_view from, std::string_view to) const {
  const std::wstring source = TRY(platform::to_wide_path(from));
  const std::wstring target = TRY(platform::to_wide_path(to));
  TRY(remove_what_stands(target));
  if (CreateHardLinkW(target.c_str(), source.c_str(), nullptr)) return {};
  return copy(from, to);
}

}  // namespace ruze::app::updater
