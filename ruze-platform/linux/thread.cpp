#include "ruze-platform/thread.h"

#include <pthread.h>
#include <sched.h>

#include "ruze-base/utf.h"
#include "ruze-platform/linux/errno_error.h"

namespace ruze::platform {

Result<uintptr_t> Thread::start_native(std::shared_ptr<Task>* task, size_t stack_size) {
  const auto entry = [](void* argument) -> void* {
    run(argument);
    return nullptr;
  };
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, stack_size);
  pthread_t thread{};
  const int failure = pthread_create(&thread, &attributes, entry, task);
  pthread_attr_destroy(&attributes);
  if (failure != 0) return fail(errno_error(failure));
  return thread;
}

void Thread::join_native(uintptr_t native) {
  // A thread that drops the last reference to its own `Thread` cannot wait for itself.
  if (pthread_equal(native, pthread_self())) return detach_native(native);
  pthread_join(native, nullptr);
}

void Thread::detach_native(uintptr_t native) { pthread_detach(native); }

void Thread::name_current(const std::string& name) {
  constexpr size_t MAX_NAME_SIZE = 15;
  pthread_setname_np(pthread_self(), std::string(truncate_utf8(name, MAX_NAME_SIZE)).c_str());
}

unsigned logical_processor_count() {
  cpu_set_t allowed;
  return sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
}

}  // namespace ruze::platform
