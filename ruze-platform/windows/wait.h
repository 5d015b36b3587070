// Waiting for a kernel object to be signalled. Any thread.
#pragma once

#include <windows.h>

#include <chrono>

#include "ruze-base/result.h"

namespace ruze::platform {

// Whether `object` was signalled in time. A wait that fails, as on a handle that is not open, fails
// at once every time: it is an error, never a time-out that a caller would answer by waiting again.
Result<bool> wait_for_signal(HANDLE object, std::chrono::milliseconds timeout);

}  // namespace ruze::platform
