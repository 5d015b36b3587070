#include "ruze-platform/thread.h"

#include <process.h>
#include <windows.h>

#include <algorithm>

#include "ruze-platform/os_error.h"
#include "ruze-platform/windows/optional_call.h"
#include "ruze-platform/windows/wide.h"

namespace ruze::platform {

Result<uintptr_t> Thread::start_native(std::shared_ptr<Task>* task, size_t stack_size) {
  const auto entry = [](void* argument) -> unsigned {
    run(argument);
    return 0;
  };
  const uintptr_t thread =
      _beginthreadex(nullptr, stack_size, entry, task, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == 0) return fail(last_os_error());
  return thread;
}

void Thread::join_native(uintptr_t native) {
  const auto thread = reinterpret_cast<HANDLE>(native);
  // A thread that drops the last reference to its own `Thread` cannot wait for itself.
  if (GetThreadId(thread) != GetCurrentThreadId()) WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
}

void Thread::detach_native(uintptr_t native) { CloseHandle(reinterpret_cast<HANDLE>(native)); }

void Thread::name_current(const std::string& name) {
  auto* const describe = find_function<HRESULT(HANDLE, PCWSTR)>(GetModuleHandleW(L"kernelbase.dll"),
                                                                "SetThreadDescription");
  if (describe) describe(GetCurrentThread(), to_wide(name).c_str());
}

unsigned logical_processor_count() {
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  return std::max<unsigned>(system.dwNumberOfProcessors, 1);
}

}  // namespace ruze::platform
