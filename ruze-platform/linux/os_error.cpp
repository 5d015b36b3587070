#include <algorithm>
#include <cerrno>
#include <system_error>

#include "ruze-platform/linux/errno_error.h"

namespace ruze::platform {
namespace {

struct KnownError {
  int number;  // errno, or 0 for a code that only the layer itself makes
  uint32_t code;
  const char* text;
};

constexpr KnownError KNOWN_ERRORS[] = {
    {ENOTTY, os_code::InvalidFunction, "Incorrect function."},
    {ENOENT, os_code::FileNotFound, "The system cannot find the file specified."},
    {ENOTDIR, os_code::PathNotFound, "The system cannot find the path specified."},
    {EMFILE, os_code::TooManyOpenFiles, "The system cannot open the file."},
    {EACCES, os_code::AccessDenied, "Access is denied."},
    {EPERM, os_code::AccessDenied, "Access is denied."},
    {EISDIR, os_code::AccessDenied, "Access is denied."},
    {EBADF, os_code::InvalidHandle, "The handle is invalid."},
    {ENOMEM, os_code::NotEnoughMemory, "Not enough memory."},
    {EAGAIN, os_code::NotEnoughMemory, "Not enough memory."},
    {EXDEV, os_code::NotSameDevice, "The file cannot be moved to a different drive."},
    {EROFS, os_code::WriteProtect, "The media is write protected."},
    {ENODEV, os_code::NotReady, "The device is not ready."},
    {EBUSY, os_code::SharingViolation, "The file is being used by another process."},
    {0, os_code::EndOfFile, "Reached the end of the file."},
    {EOPNOTSUPP, os_code::NotSupported, "The request is not supported."},
    {EHOSTUNREACH, os_code::BadNetPath, "The network path was not found."},
    {EINVAL, os_code::InvalidParameter, "The parameter is incorrect."},
    {EPIPE, os_code::BrokenPipe, "The pipe has been ended."},
    {ENOSPC, os_code::DiskFull, "There is not enough space on the disk."},
    {EDQUOT, os_code::DiskFull, "There is not enough space on the disk."},
    {EILSEQ, os_code::InvalidName, "The file name is incorrect."},
    {ENOTEMPTY, os_code::DirNotEmpty, "The directory is not empty."},
    {EEXIST, os_code::AlreadyExists, "The file already exists."},
    {ENAMETOOLONG, os_code::NameTooLong, "The filename or extension is too long."},
    {EFBIG, os_code::FileTooLarge, "The file size exceeds the limit allowed."},
    {EIO, os_code::IoDevice, "An I/O device error occurred."},
    {0, os_code::JournalNotActive, "The volume change journal is not active."},
    {0, os_code::JournalEntryDeleted, "The journal entry has been deleted from the journal."},
    {0, os_code::DeviceRemoved, "The device has been removed."},
    {ELOOP, os_code::CannotResolveName, "The name of the file cannot be resolved."},
};

}  // namespace

std::string os_error_text(uint32_t code) {
  const auto* known = std::ranges::find(KNOWN_ERRORS, code, &KnownError::code);
  return known == std::end(KNOWN_ERRORS) ? "Unknown error." : known->text;
}

Error errno_error(int number) {
  const auto* known = std::ranges::find(KNOWN_ERRORS, number, &KnownError::number);
  if (number != 0 && known != std::end(KNOWN_ERRORS)) return os_error(known->code);
  return os_error_with_text(os_code::GeneralFailure, std::generic_category().message(number));
}

Error last_os_error() { return errno_error(errno); }

}  // namespace ruze::platform
