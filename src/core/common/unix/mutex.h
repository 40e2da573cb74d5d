#pragma once

#include <pthread.h>

#include <cstdint>

#include "core/common/non_copyable.h"

namespace Common {

// As a time limit in milliseconds: none.
inline constexpr uint32_t Infinite = 0xFFFFFFFF;

// Recursive: the holder may lock it again, and unlocks it as often.
class Mutex : NonCopyable {
public:
  constexpr Mutex() noexcept = default;
  ~Mutex() { pthread_mutex_destroy(&mutex_); }

  void Lock() noexcept { pthread_mutex_lock(&mutex_); }
  void Unlock() noexcept;

private:
  friend class Condition;

  pthread_mutex_t mutex_ = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
};

template <typename Lockable>
class [[nodiscard]] ScopedLock : NonCopyable {
public:
  explicit ScopedLock(Lockable& lockable) : lockable_(lockable) { lockable_.Lock(); }
  ~ScopedLock() { lockable_.Unlock(); }

private:
  Lockable& lockable_;
};

// A condition variable. Limits run on the monotonic clock, so setting the time of day stretches no wait.
class Condition : NonCopyable {
public:
  constexpr Condition() noexcept = default;
  ~Condition() { pthread_cond_destroy(&condition_); }

  void Broadcast() noexcept { pthread_cond_broadcast(&condition_); }

  // Waits until `ready` holds or the time is up, and returns `ready`. The caller holds `mutex` exactly once.
  template <typename Predicate>
  bool Wait(Mutex& mutex, uint32_t milliseconds, Predicate ready) {
    const timespec deadline = DeadlineAfter(milliseconds);
    while (!ready()) {
      if (!WaitOnce(mutex, milliseconds == Infinite ? nullptr : &deadline))
        return ready();
    }
    return true;
  }

private:
  static timespec DeadlineAfter(uint32_t milliseconds) noexcept;
  bool WaitOnce(Mutex& mutex, const timespec* deadline);

  pthread_cond_t condition_ = PTHREAD_COND_INITIALIZER;
};

} // namespace Common
