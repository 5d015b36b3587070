// A lock between processes, named by a file. The system lets go of it when its process ends,
// however that happens. Any thread.
#pragma once

#include <memory>
#include <string_view>

#include "ruze-base/result.h"

namespace ruze::platform {

class FileLock {
 public:
  // Creates the file when it is missing, and never waits: while somebody holds the lock, in this
  // process or another, the error is `os_code::SharingViolation`.
  static Result<FileLock> acquire(std::string_view path);

  FileLock(FileLock&&) noexcept;
  FileLock& operator=(FileLock&&) noexcept;
  ~FileLock();

 private:
  struct Native;
  explicit FileLock(std::unique_ptr<Native> native);

  std::unique_ptr<Native> native_;
};

}  // namespace ruze::platform
