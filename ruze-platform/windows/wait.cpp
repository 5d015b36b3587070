#include "ruze-platform/windows/wait.h"

#include "ruze-platform/os_error.h"

namespace ruze::platform {

Result<bool> wait_for_signal(HANDLE object, std::chrono::milliseconds timeout) {
  switch (WaitForSingleObject(object, static_cast<DWORD>(timeout.count()))) {
    case WAIT_OBJECT_0:
      return true;
    case WAIT_TIMEOUT:
      return false;
    case WAIT_FAILED:
      return fail(last_os_error());
    default:  // an abandoned mutex, which nothing here waits for
      return fail("unexpected end of a wait");
  }
}

}  // namespace ruze::platform
