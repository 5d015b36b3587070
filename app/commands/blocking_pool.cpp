#include "app/commands/blocking_pool.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "ruze-base/panic.h"
#include "ruze-platform/thread.h"

namespace ruze::app {
namespace {

// Beyond this many threads, tasks wait their turn.
constexpr size_t MAX_THREADS = 256;
constexpr std::chrono::seconds IDLE_LIFETIME(10);

}  // namespace

struct BlockingPool::Shared {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::move_only_function<void()>> tasks;
  size_t threads = 0;
  size_t busy = 0;
  bool closed = false;

  void work() {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait_for(lock, IDLE_LIFETIME, [&] { return closed || !tasks.empty(); });
      if (tasks.empty()) break;
      auto task = std::move(tasks.front());
      tasks.pop_front();
      ++busy;
      lock.unlock();
      (void)catch_panic("a pool task", std::exchange(task, nullptr));
      lock.lock();
      --busy;
    }
    --threads;
  }
};

BlockingPool::BlockingPool() : shared_(std::make_shared<Shared>()) {}

BlockingPool::~BlockingPool() {
  const std::lock_guard lock(shared_->mutex);
  shared_->closed = true;
  shared_->changed.notify_all();
}

Result<> BlockingPool::run(std::move_only_function<void()> task) {
  const std::lock_guard lock(shared_->mutex);
  const bool all_taken = shared_->busy + shared_->tasks.size() >= shared_->threads;
  if (all_taken && shared_->threads < MAX_THREADS) {
    TRY(platform::Thread::spawn("", [shared = shared_] { shared->work(); })).detach();
    ++shared_->threads;
  }
  shared_->tasks.push_back(std::move(task));
  shared_->changed.notify_one();
  return {};
}

}  // namespace ruze::app
