// The files of a swap on Linux: descriptors opened without following links, and a file's device,
// inode, size and time of change as what makes it the one that was checked.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "app/updater/client/swap_files.h"
#include "ruze-platform/linux/descriptor.h"
#include "ruze-platform/os_error.h"
#include "ruze-platform/path.h"

namespace ruze::app::updater {
namespace {

using platform::Descriptor;

constexpr int OPEN_FLAGS = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;

Result<> checked(long status) {
  if (status < 0) return fail(platform::last_os_error());
  return {};
}

Result<struct stat> status_of(int descriptor) {
  struct stat status{};
  TRY(checked(fstat(descriptor, &status)));
  return status;
}

bool same_file(const struct stat& one, const struct stat& other) {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino && one.st_size == other.st_size &&
         one.st_mtim.tv_sec == other.st_mtim.tv_sec && one.st_mtim.tv_nsec == other.st_mtim.tv_nsec;
}

// A regular file, opened for reading: a pipe or a device would do something on opening.
Result<Descriptor> open_regular(const std::string& native) {
  Descriptor descriptor(open(native.c_str(), O_RDONLY | OPEN_FLAGS));
  if (!descriptor) return fail(platform::last_os_error());
  if (!S_ISREG(TRY(status_of(descriptor.get())).st_mode)) {
    return fail(platform::os_error(platform::os_code::AccessDenied));
  }
  return descriptor;
}

Result<std::string> read_descriptor(int descriptor, size_t max_size) {
  std::string content;
  char buffer[1 << 16];
  while (content.size() < max_size) {
    const ssize_t count = TEMP_FAILURE_RETRY(
        pread(descriptor, buffer, std::min(sizeof buffer, max_size - content.size()),
              static_cast<off_t>(content.size())));
    TRY(checked(count));
    if (count == 0) break;
    content.append(buffer, count);
  }
  return content;
}

// Removes whatever stands at `native` but a folder, and makes a new file there with `mode`.
Result<Descriptor> create_anew(const std::string& native, mode_t mode) {
  if (unlink(native.c_str()) < 0 && errno != ENOENT) return fail(platform::last_os_error());
  Descriptor descriptor(open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | OPEN_FLAGS, 0600));
  if (!descriptor) return fail(platform::last_os_error());
  // Not narrowed by the process's mask, as the mode of a file that is put back must not be.
  TRY(checked(fchmod(descriptor.get(), mode)));
  return descriptor;
}

Result<> write_descriptor(int descriptor, std::string_view content) {
  while (!content.empty()) {
    const ssize_t count = TEMP_FAILURE_RETRY(write(descriptor, content.data(), content.size()));
    TRY(checked(count));
    content.remove_prefix(count);
  }
  return checked(fsync(descriptor));
}

class LinuxHeldFile : public HeldFile {
 public:
  LinuxHeldFile(std::string native, Descriptor descriptor, struct stat identity)
      : native_(std::move(native)), descriptor_(std::move(descriptor)), identity_(identity) {}

  Result<std::string> read(size_t max_size) const override {
    return read_descriptor(descriptor_.get(), max_size);
  }

  uint32_t link_count() const override { return identity_.st_nlink; }

  // What was renamed is looked at afterwards: whoever can write to the folder may have put another
  // file in its place since it was opened.
  Result<> move_to(std::string_view to) override {
    std::string target = TRY(platform::native_path(to));
    TRY(checked(std::rename(native_.c_str(), target.c_str())));
    struct stat moved{};
    TRY(checked(lstat(target.c_str(), &moved)));
    native_ = std::move(target);
    if (!S_ISREG(moved.st_mode) || !same_file(moved, identity_)) {
      return fail("another file took the place of the one that was checked");
    }
    return {};
  }

 private:
  std::string native_;
  Descriptor descriptor_;
  struct stat identity_;
};

}  // namespace

Result<std::unique_ptr<HeldFile>> SwapFiles::hold(std::string_view path) const {
  std::string native = TRY(platform::native_path(path));
  Descriptor descriptor = TRY(open_regular(native));
  const struct stat identity = TRY(status_of(descriptor.get()));
  return std::make_unique<LinuxHeldFile>(std::move(native), std::move(descriptor), identity);
}

Result<> SwapFiles::write(std::string_view path, std::string_view content, Kind kind) const {
  const mode_t mode = kind == Kind::Executable ? 0755 : 0644;
  const std::string native = TRY(platform::native_path(path));
  const Descriptor file = TRY(create_anew(native, mode));
  return write_descriptor(file.get(), content);
}

Result<> SwapFiles::copy(std::string_view from, std::string_view to) const {
  const std::string source_path = TRY(platform::native_path(from));
  const std::string target = TRY(platform::native_path(to));
  const Descriptor source = TRY(open_regular(source_path));
  const struct stat status = TRY(status_of(source.get()));
  const std::string content = TRY(read_descriptor(source.get(), status.st_size));
  const Descriptor file = TRY(create_anew(target, status.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO)));
  return write_descriptor(file.get(), content);
}

Result<> SwapFiles::keep(std::string_view from, std::string_view to) const {
  const std::string source = TRY(platform::native_path(from));
  const std::string target = TRY(platform::native_path(to));
  if (unlink(target.c_str()) < 0 && errno != ENOENT) return fail(platform::last_os_error());
  // A second name leaves the file as it is, owner and all. Without following a link at `from`.
  if (linkat(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), 0) == 0) return {};
  if (errno != EXDEV && errno != EPERM && errno != EMLINK && errno != EOPNOTSUPP) {
    return fail(platform::last_os_error());
  }
  return copy(from, to);
}

}  // namespace ruze::app::updater
