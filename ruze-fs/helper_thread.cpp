#include "ruze-fs/helper_thread.h"

#include <stdexcept>

namespace ruze::fs {

HelperThread::HelperThread(std::function<void()> body, std::function<void()> hang_up)
    : hang_up_(std::move(hang_up)), thread_(start(std::move(body))) {}

platform::Thread HelperThread::start(std::function<void()> body) {
  Result<platform::Thread> thread = platform::Thread::spawn("", [this, body = std::move(body)] {
    try {
      body();
    } catch (...) {
      panic_ = std::current_exception();
    }
    hang_up_();
  });
  if (!thread) throw std::runtime_error(thread.error().context("cannot start a thread").full());
  return std::move(*thread);
}

void HelperThread::join() {
  hang_up_();
  (void)thread_.join();
  if (panic_) std::rethrow_exception(panic_);
}

}  // namespace ruze::fs
