/*
 * Makes readers and writers alternate: readers that arrive while a writer holds or awaits the lock
 * are queued, and the next unlock lets the whole queue in at once. Those readers already count as
 * holders when they wake.
 */
#include "ruze-base/rw_mutex.h"

#include <utility>

namespace ruze {

void RwMutex::lock() {
  std::unique_lock guard(mutex_);
  ++writers_;
  writers_turn_.wait(guard, [&] { return !writing_ && readers_ == 0; });
  writing_ = true;
}

void RwMutex::unlock() {
  const std::lock_guard guard(mutex_);
  writing_ = false;
  --writers_;
  ++finished_writes_;
  // The queued readers own the lock from here on, so no writer can slip in before they wake.
  readers_ = std::exchange(queued_readers_, 0);
  if (readers_ > 0) {
    readers_turn_.notify_all();
  } else {
    writers_turn_.notify_one();
  }
}

bool RwMutex::enter_or_queue() {
  ++(writers_ == 0 ? readers_ : queued_readers_);
  return writers_ == 0;
}

void RwMutex::lock_shared() {
  std::unique_lock guard(mutex_);
  if (enter_or_queue()) return;
  // A reader can queue while `writing_` is still false, behind a writer that waits for earlier
  // readers, so it watches for a finished write instead.
  readers_turn_.wait(guard, [&, seen = finished_writes_] { return finished_writes_ != seen; });
}

bool RwMutex::try_lock_shared_for(std::chrono::nanoseconds timeout) {
  std::unique_lock guard(mutex_);
  if (enter_or_queue()) return true;
  const bool entered = readers_turn_.wait_for(
      guard, timeout, [&, seen = finished_writes_] { return finished_writes_ != seen; });
  // Without this the next unlock would count in a reader that has left, and its share would never
  // be released.
  if (!entered) --queued_readers_;
  return entered;
}

void RwMutex::unlock_shared() {
  const std::lock_guard guard(mutex_);
  if (--readers_ == 0) writers_turn_.notify_one();
}

}  // namespace ruze
