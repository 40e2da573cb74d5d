#pragma once

#include <cstdint>
#include <list>

#include "core/common/non_copyable.h"
#include "core/common/unix/mutex.h"

namespace Common {

class EventWaiter;

// A manual-reset event lets every waiter through until Reset. An automatic-reset event lets one through for
// each Set, the longest-waiting first, and keeps the signal when nobody waits.
//
// A thread whose Wait has returned may destroy the event at once, even though Set may not have returned yet.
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
  std::list<EventWaiter*> waiters_;
  const bool manualReset_;
  bool signaled_;
};

} // namespace Common
