// Threads with a name and a chosen stack size. A panic that leaves a thread's body is reported and
// ends that thread alone.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ruze-base/result.h"

namespace ruze::platform {

inline constexpr size_t DEFAULT_STACK_SIZE = size_t{2} << 20;

// Joins its thread when it is destroyed, unless that was detached.
class Thread {
 public:
  using Body = std::move_only_function<void()>;

  // An empty name leaves the thread unnamed.
  static Result<Thread> spawn(std::string name, Body body, size_t stack_size = DEFAULT_STACK_SIZE);

  Thread(Thread&& other) noexcept = default;
  Thread& operator=(Thread&& other) noexcept;
  ~Thread() { (void)join(); }

  // Waits for the end. The error is the message of the body's panic.
  Result<> join();
  void detach();

 private:
  struct Task;

  // The system's side: starting `run` with the task, waiting, letting go, naming the caller.
  static Result<uintptr_t> start_native(std::shared_ptr<Task>* task, size_t stack_size);
  static void join_native(uintptr_t native);
  static void detach_native(uintptr_t native);
  static void name_current(const std::string& name);
  static void run(void* task);

  Thread(std::shared_ptr<Task> task, uintptr_t native) : task_(std::move(task)), native_(native) {}

  std::shared_ptr<Task> task_;  // empty once joined or detached
  uintptr_t native_;
};

// Starts a thread that nobody waits for.
inline Result<> spawn_detached(std::string name, Thread::Body body) {
  TRY(Thread::spawn(std::move(name), std::move(body))).detach();
  return {};
}

// At least 1.
unsigned logical_processor_count();

}  // namespace ruze::platform
