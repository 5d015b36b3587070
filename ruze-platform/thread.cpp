#include "ruze-platform/thread.h"

#include "ruze-base/panic.h"

namespace ruze::platform {

struct Thread::Task {
  std::string name;
  Body body;
  Result<> outcome;
};

Result<Thread> Thread::spawn(std::string name, Body body, size_t stack_size) {
  auto task = std::make_shared<Task>(std::move(name), std::move(body));
  auto threads_share = std::make_unique<std::shared_ptr<Task>>(task);
  const uintptr_t native = TRY(start_native(threads_share.get(), stack_size));
  std::ignore = threads_share.release();  // `run` has taken it over
  return Thread(std::move(task), native);
}

void Thread::run(void* threads_share) {
  const std::unique_ptr<std::shared_ptr<Task>> share(
      static_cast<std::shared_ptr<Task>*>(threads_share));
  Task& task = **share;
  if (!task.name.empty()) name_current(task.name);
  // Moved out, so that what the body captured is let go as soon as it ends.
  Body body = std::move(task.body);
  task.outcome = catch_panic(fmt::format("thread '{}'", task.name), body);
}

Thread& Thread::operator=(Thread&& other) noexcept {
  (void)join();
  task_ = std::move(other.task_);
  native_ = other.native_;
  return *this;
}

Result<> Thread::join() {
  if (!task_) return {};
  join_native(native_);
  return std::move(std::exchange(task_, nullptr)->outcome);
}

void Thread::detach() {
  if (std::exchange(task_, nullptr)) detach_native(native_);
}

}  // namespace ruze::platform
