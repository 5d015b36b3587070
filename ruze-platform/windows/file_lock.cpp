#include "ruze-platform/file_lock.h"

#include "ruze-platform/os_error.h"
#include "ruze-platform/windows/handle.h"
#include "ruze-platform/windows/wide.h"

namespace ruze::platform {

struct FileLock::Native {
  Handle handle;
};

FileLock::FileLock(std::unique_ptr<Native> native) : native_(std::move(native)) {}
FileLock::FileLock(FileLock&&) noexcept = default;
FileLock& FileLock::operator=(FileLock&&) noexcept = default;
FileLock::~FileLock() = default;

// The lock is the right to write. Readers, such as virus scanners, take no part in it.
Result<FileLock> FileLock::acquire(std::string_view path) {
  const std::wstring wide = TRY(to_wide_path(path));
  Handle file(CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return fail(last_os_error());
  return FileLock(std::make_unique<Native>(std::move(file)));
}

}  // namespace ruze::platform
