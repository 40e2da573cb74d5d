#include "core/common/unix/event.h"

#include "core/common/source_file.h"

namespace Common {
namespace {

constexpr SourceFile Source{"event_unix"};

} // namespace

// One blocked Wait. Its mutex is taken after the event's, never before.
class EventWaiter {
public:
  // False when the waiter was woken before or has given up: the signal is then not spent on it.
  bool Wake() {
    const ScopedLock lock(mutex_);
    if (state_ != State::Waiting)
      return false;
    state_ = State::Woken;
    condition_.Broadcast();
    return true;
  }

  bool Wait(uint32_t milliseconds) {
    const ScopedLock lock(mutex_);
    if (!condition_.Wait(mutex_, milliseconds, [this] { return state_ != State::Waiting; }))
      state_ = State::GaveUp;
    return state_ == State::Woken;
  }

private:
  enum class State { Waiting, Woken, GaveUp };

  Condition condition_;
  Mutex mutex_;
  State state_ = State::Waiting;
};

Event::~Event() {
  Source.Check(waiters_.empty(), "EVENT_DATA.Waiters->empty() || !\"Destroying Event which is being Wait()'ed for\"",
               191);
}

void Event::Set() {
  const ScopedLock lock(mutex_);
  if (signaled_)
    return;
  signaled_ = true;
  for (EventWaiter* waiter : waiters_) {
    if (Source.Check(waiter != nullptr, "waiter", 213) && waiter->Wake() && !manualReset_) {
      signaled_ = false;
      return;
    }
  }
}

void Event::Reset() {
  const ScopedLock lock(mutex_);
  signaled_ = false;
}

bool Event::Wait(uint32_t milliseconds) {
  EventWaiter waiter;
  std::list<EventWaiter*>::iterator entry;
  {
    const ScopedLock lock(mutex_);
    if (signaled_) {
      signaled_ = manualReset_;
      return true;
    }
    if (milliseconds == 0)
      return false;
    entry = waiters_.insert(waiters_.end(), &waiter);
  }
  // The wait is a cancellation point: a cancelled thread unwinds from it, and its waiter must not stay listed.
  const struct Leave {
    Event& event;
    std::list<EventWaiter*>::iterator entry;
    ~Leave() {
      const ScopedLock lock(event.mutex_);
      event.waiters_.erase(entry);
    }
  } leave{*this, entry};

  const bool woken = waiter.Wait(milliseconds);
  Source.Check(woken || milliseconds != Infinite, "millisec != ~0U || result", 273);
  return woken;
}

} // namespace Common
