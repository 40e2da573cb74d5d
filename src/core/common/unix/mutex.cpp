/*
 * Holds the out-of-line parts of the mutex and the condition variable; failed pthread calls are
 * reported under fixed tags, except in a timed wait, where failure normally means that time ran
 * out.
 */
#include "core/common/unix/mutex.h"

#include <ctime>

#include "core/common/source_file.h"

namespace Common {
namespace {

constexpr SourceFile MutexSource{"mutex_unix"};
constexpr SourceFile EventSource{"event_unix"};

} // namespace

void Mutex::Unlock() noexcept {
  MutexSource.Check(pthread_mutex_unlock(&mutex_) == 0, "ret == 0 && \"Probably unlock from non-owner thread!\"", 51);
}

timespec Condition::DeadlineAfter(uint32_t milliseconds) noexcept {
  constexpr int64_t NanosecondsPerSecond = 1'000'000'000;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Widened first, since 5000 ms in nanoseconds already exceeds 32 bits. At 10.7 s, 1500 ms gives
  // 2,200,000,000 ns, hence 12 s and 200,000,000 ns.
  const int64_t nanoseconds = now.tv_nsec + int64_t{milliseconds} * 1'000'000;
  return {now.tv_sec + nanoseconds / NanosecondsPerSecond, nanoseconds % NanosecondsPerSecond};
}

bool Condition::WaitOnce(Mutex& mutex, const timespec* deadline) {
  if (deadline)
    return pthread_cond_clockwait(&condition_, &mutex.mutex_, CLOCK_MONOTONIC, deadline) == 0;
  return EventSource.Check(pthread_cond_wait(&condition_, &mutex.mutex_) == 0,
                           "res == 0 || !\"pthread_cond_wait() failed\"", 103);
}

} // namespace Common
