#include "ruze-platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "ruze-platform/linux/descriptor.h"
#include "ruze-platform/os_error.h"
#include "ruze-platform/path.h"

namespace ruze::platform {

struct FileLock::Native {
  Descriptor descriptor;
};

FileLock::FileLock(std::unique_ptr<Native> native) : native_(std::move(native)) {}
FileLock::FileLock(FileLock&&) noexcept = default;
FileLock& FileLock::operator=(FileLock&&) noexcept = default;
FileLock::~FileLock() = default;

Result<FileLock> FileLock::acquire(std::string_view path) {
  Descriptor file(open(TRY(native_path(path)).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
  if (!file) return fail(last_os_error());
  if (flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
    return fail(errno == EWOULDBLOCK ? os_error(os_code::SharingViolation) : last_os_error());
  }
  return FileLock(std::make_unique<Native>(std::move(file)));
}

}  // namespace ruze::platform
