// A reader-writer mutex under which readers and writers take turns: a waiting writer holds back new
// readers, and every reader that waited goes before the next writer. So neither a stream of
// searches nor a flood of changes starves the other, which std::shared_mutex does not promise.
// Not recursive, for readers either.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace ruze {

class RwMutex {
 public:
  void lock();
  void unlock();

  void lock_shared();
  bool try_lock_shared_for(std::chrono::nanoseconds timeout);
  void unlock_shared();

 private:
  bool enter_or_queue();

  std::mutex mutex_;
  std::condition_variable readers_turn_, writers_turn_;
  size_t readers_ = 0;
  size_t queued_readers_ = 0;
  size_t writers_ = 0;  // the one that holds the lock and those that wait
  bool writing_ = false;
  uint64_t finished_writes_ = 0;
};

}  // namespace ruze
