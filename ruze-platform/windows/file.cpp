#include "ruze-platform/file.h"

#include <algorithm>

#include "ruze-platform/windows/file_handle.h"
#include "ruze-platform/windows/wide.h"

namespace ruze::platform {

struct File::Native {
  Handle handle;
};

File::File(std::unique_ptr<Native> native) : native_(std::move(native)) {}
File::File(File&&) noexcept = default;
File& File::operator=(File&&) noexcept = default;
File::~File() = default;

Result<File> File::open(std::string_view path, Mode mode) {
  DWORD access = GENERIC_READ, disposition = OPEN_EXISTING;
  if (mode == Mode::Create) {
    access = GENERIC_WRITE;
    disposition = CREATE_ALWAYS;
  } else if (mode == Mode::Append) {
    access = (FILE_GENERIC_WRITE | FILE_READ_ATTRIBUTES) & ~FILE_WRITE_DATA;
    disposition = OPEN_ALWAYS;
  }
  Handle handle = TRY(open_handle(path, access, disposition, FILE_ATTRIBUTE_NORMAL));
  return File(std::make_unique<Native>(std::move(handle)));
}

Result<uint64_t> File::size() const {
  LARGE_INTEGER size{};
  TRY(checked(GetFileSizeEx(native_->handle.get(), &size)));
  return size.QuadPart;
}

Result<size_t> File::read_some(uint64_t offset, MutableBytes buffer) const {
  return read_handle(native_->handle, offset, buffer);
}

Result<size_t> File::write_some(Bytes bytes) {
  DWORD count = 0;
  TRY(checked(WriteFile(native_->handle.get(), bytes.data(), std::min(bytes.size(), MAX_TRANSFER),
                        &count, nullptr)));
  return count;
}

Result<> File::sync() { return checked(FlushFileBuffers(native_->handle.get())); }

Result<FileInfo> file_info(std::string_view path, Links links) {
  const DWORD flags =
      FILE_FLAG_BACKUP_SEMANTICS | (links == Links::Keep ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  return handle_info(TRY(open_handle(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING, flags)));
}

Result<> create_dir(std::string_view path) {
  return checked(CreateDirectoryW(TRY(to_wide_path(path)).c_str(), nullptr));
}

Result<> remove_file(std::string_view path) {
  return checked(DeleteFileW(TRY(to_wide_path(path)).c_str()));
}

Result<> remove_dir(std::string_view path) {
  return checked(RemoveDirectoryW(TRY(to_wide_path(path)).c_str()));
}

Result<> rename(std::string_view from, std::string_view to) {
  const std::wstring source = TRY(to_wide_path(from)), target = TRY(to_wide_path(to));
  return checked(MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING));
}

}  // namespace ruze::platform
