#include "ruze-platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "ruze-platform/linux/descriptor.h"
#include "ruze-platform/os_error.h"
#include "ruze-platform/path.h"

namespace ruze::platform {
namespace {

Result<> checked(long status) {
  if (status < 0) return fail(last_os_error());
  return {};
}

int open_flags(File::Mode mode) {
  // Without O_NONBLOCK, opening a pipe would wait for its other end.
  constexpr int ALWAYS = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  if (mode == File::Mode::Read) return ALWAYS | O_RDONLY;
  return ALWAYS | O_WRONLY | O_CREAT | (mode == File::Mode::Create ? O_TRUNC : O_APPEND);
}

// Looks before opening: opening a device can already do something.
Result<> require_regular_file(const std::string& native) {
  struct stat status{};
  TRY(checked(stat(native.c_str(), &status)));
  if (!S_ISREG(status.st_mode)) return fail(os_error(os_code::AccessDenied));
  return {};
}

}  // namespace

struct File::Native {
  Descriptor descriptor;
};

File::File(std::unique_ptr<Native> native) : native_(std::move(native)) {}
File::File(File&&) noexcept = default;
File& File::operator=(File&&) noexcept = default;
File::~File() = default;

Result<File> File::open(std::string_view path, Mode mode) {
  const std::string native = TRY(native_path(path));
  if (mode == Mode::Read) TRY(require_regular_file(native));
  Descriptor descriptor(::open(native.c_str(), open_flags(mode), 0666));
  if (!descriptor) return fail(last_os_error());
  return File(std::make_unique<Native>(std::move(descriptor)));
}

Result<uint64_t> File::size() const {
  struct stat status{};
  TRY(checked(fstat(native_->descriptor.get(), &status)));
  return status.st_size;
}

Result<size_t> File::read_some(uint64_t offset, MutableBytes buffer) const {
  const ssize_t count = TEMP_FAILURE_RETRY(
      pread(native_->descriptor.get(), buffer.data(), buffer.size(), static_cast<off_t>(offset)));
  TRY(checked(count));
  return count;
}

Result<size_t> File::write_some(Bytes bytes) {
  const ssize_t count =
      TEMP_FAILURE_RETRY(write(native_->descriptor.get(), bytes.data(), bytes.size()));
  TRY(checked(count));
  return count;
}

Result<> File::sync() { return checked(fsync(native_->descriptor.get())); }

Result<> create_dir(std::string_view path) {
  return checked(mkdir(TRY(native_path(path)).c_str(), 0777));
}

Result<> remove_file(std::string_view path) {
  return checked(unlink(TRY(native_path(path)).c_str()));
}

Result<> remove_dir(std::string_view path) {
  return checked(rmdir(TRY(native_path(path)).c_str()));
}

Result<> rename(std::string_view from, std::string_view to) {
  const std::string source = TRY(native_path(from)), target = TRY(native_path(to));
  return checked(std::rename(source.c_str(), target.c_str()));
}

}  // namespace ruze::platform
