// Failures of the operating system. They carry Windows error codes on both systems. Any thread.
#pragma once

#include <cstdint>
#include <string>

#include "ruze-base/result.h"

namespace ruze::platform {

// The Windows error codes that the program makes or looks at.
namespace os_code {
inline constexpr uint32_t InvalidFunction = 1;
inline constexpr uint32_t FileNotFound = 2;
inline constexpr uint32_t PathNotFound = 3;
inline constexpr uint32_t TooManyOpenFiles = 4;
inline constexpr uint32_t AccessDenied = 5;
inline constexpr uint32_t InvalidHandle = 6;
inline constexpr uint32_t NotEnoughMemory = 8;
inline constexpr uint32_t InvalidDrive = 15;
inline constexpr uint32_t NotSameDevice = 17;
inline constexpr uint32_t WriteProtect = 19;
inline constexpr uint32_t NotReady = 21;
inline constexpr uint32_t GeneralFailure = 31;
inline constexpr uint32_t SharingViolation = 32;
inline constexpr uint32_t EndOfFile = 38;
inline constexpr uint32_t NotSupported = 50;
inline constexpr uint32_t BadNetPath = 53;
inline constexpr uint32_t BadNetName = 67;
inline constexpr uint32_t InvalidParameter = 87;
inline constexpr uint32_t BrokenPipe = 109;
inline constexpr uint32_t DiskFull = 112;
inline constexpr uint32_t InvalidName = 123;
inline constexpr uint32_t DirNotEmpty = 145;
inline constexpr uint32_t AlreadyExists = 183;
inline constexpr uint32_t NameTooLong = 206;
inline constexpr uint32_t FileTooLarge = 223;
inline constexpr uint32_t DeletePending = 303;
inline constexpr uint32_t IoDevice = 1117;
inline constexpr uint32_t ElementNotFound = 1168;
inline constexpr uint32_t JournalDeleteInProgress = 1178;
inline constexpr uint32_t JournalNotActive = 1179;
inline constexpr uint32_t JournalEntryDeleted = 1181;
inline constexpr uint32_t DeviceRemoved = 1617;
inline constexpr uint32_t CannotResolveName = 1921;
}  // namespace os_code

// The system's text for a code.
std::string os_error_text(uint32_t code);

// "Access is denied. (os error 5)"
inline Error os_error_with_text(uint32_t code, std::string_view text) {
  return Error(fmt::format("{} (os error {})", text, code), code);
}
inline Error os_error(uint32_t code) { return os_error_with_text(code, os_error_text(code)); }

// The failure of the calling thread's last system call.
Error last_os_error();

inline bool is_not_found(const Error& error) {
  return error.os_code() == os_code::FileNotFound || error.os_code() == os_code::PathNotFound;
}

// For text that cannot be handed to the system.
inline std::unexpected<Error> fail_on_nul() { return fail("string contains NUL"); }

}  // namespace ruze::platform
