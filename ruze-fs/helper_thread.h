// A thread that works for one call and is joined before that returns. Unlike a plain thread's, its
// panic is the caller's. The object belongs to the thread that made it.
#pragma once

#include <exception>
#include <functional>

#include "ruze-platform/thread.h"

namespace ruze::fs {

class HelperThread {
 public:
  // `hang_up` tells each side that the other is gone, as by closing their channel. It is called
  // when `body` has ended, in whatever way, and before the thread is joined. Throws when no thread
  // can be started.
  HelperThread(std::function<void()> body, std::function<void()> hang_up);
  HelperThread(const HelperThread&) = delete;
  HelperThread& operator=(const HelperThread&) = delete;
  ~HelperThread() { hang_up_(); }

  // Waits for the end, and throws what the body threw.
  void join();

 private:
  platform::Thread start(std::function<void()> body);

  std::function<void()> hang_up_;
  std::exception_ptr panic_;
  platform::Thread thread_;  // last, so that it is joined while the others are still there
};

}  // namespace ruze::fs
