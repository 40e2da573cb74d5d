#pragma once

#include <cstdint>

#include "core/common/non_copyable.h"
#include "core/common/unix/mutex.h"

namespace Common {

class EventWaiter;

// A manual-reset event lets every waiter through until Reset. An automatic-reset event lets one through for
// each Set, the longest-waiting first, and keeps the signal when nobody waits.
//
// A wait that has blocked touches the event no more once it has ended, however it ended: a thread whose Wait has
// returned may destroy the event at once, even though Set, or other waiters, may not have returned yet. Destroying
// an event that a thread still waits for is reported; that thread is never woken, and a limited wait runs out.
//
// A wait that has to block allocates its waiter, and throws std::bad_alloc, the event unchanged, when it cannot.
class Event : NonCopyable {
public:
  Event(bool manualReset, bool initiallySignaled) : manualReset_(manualReset), signaled_(initiallySignaled) {}
  ~Event();

  void Set();
  void Reset();

  // False when the time ran out first.
  bool Wait(uint32_t milliseconds = Infinite);

private:
  Mutex mutex_;
  EventWaiter* waiters_ = nullptr; // Oldest first, linked through the waiters; each listed one holds a reference.
  const bool manualReset_;
  bool signaled_;
};

} // namespace Common
