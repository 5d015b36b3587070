// A value bundled with the mutex that guards it, so that it can be reached only under the lock.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <utility>

#include "ruze-base/rw_mutex.h"

namespace ruze {

// Points at the value and holds its lock for as long as it lives.
template <class T, class Lock>
class [[nodiscard]] Locked {
 public:
  Locked(T& value, Lock lock) : value_(&value), lock_(std::move(lock)) {}
  T& operator*() const { return *value_; }
  T* operator->() const { return value_; }

 private:
  T* value_;
  Lock lock_;
};

template <class T>
class Guarded {
 public:
  using Guard = Locked<T, std::unique_lock<std::mutex>>;

  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}

  auto lock() { return Locked(value_, std::unique_lock(mutex_)); }
  auto lock() const { return Locked(value_, std::unique_lock(mutex_)); }

  std::optional<Guard> try_lock() {
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock) return std::nullopt;
    return Guard(value_, std::move(lock));
  }

 private:
  mutable std::mutex mutex_;
  T value_{};
};

// Many readers or one writer, taking turns as `RwMutex` has it.
template <class T>
class RwGuarded {
 public:
  using Reader = Locked<const T, std::shared_lock<RwMutex>>;
  using Writer = Locked<T, std::unique_lock<RwMutex>>;

  RwGuarded() = default;
  explicit RwGuarded(T value) : value_(std::move(value)) {}

  Reader read() const { return {value_, std::shared_lock(mutex_)}; }
  Writer write() { return {value_, std::unique_lock(mutex_)}; }

  std::optional<Reader> try_read_for(std::chrono::nanoseconds timeout) const {
    std::shared_lock lock(mutex_, timeout);
    if (!lock) return std::nullopt;
    return Reader(value_, std::move(lock));
  }

 private:
  mutable RwMutex mutex_;
  T value_{};
};

}  // namespace ruze
