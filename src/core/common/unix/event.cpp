#include "core/common/unix/event.h"

#include <pthread.h>

#include <atomic>
#include <utility>

#include "core/common/source_file.h"

namespace Common {
namespace {

constexpr SourceFile Source{"event_unix"};

} // namespace

// One blocking Wait, held by its thread and, while listed, by the event. Whatever ends the wait, the thread decides
// by this state alone and never goes back to the event, which may be gone by then. Its mutex is taken after the
// event's, never before.
class EventWaiter {
public:
  EventWaiter* next = nullptr; // The event's list, under the event's lock.

  void Release() {
    if (references_.fetch_sub(1, std::memory_order_acq_rel) == 1)
      delete this;
  }

  // Under the event's lock. False when the waiter has given up: the signal is then not spent on it.
  bool Claim() {
    const ScopedLock lock(mutex_);
    if (state_ != State::Waiting)
      return false;
    state_ = State::Claimed;
    return true;
  }

  // Once for each claimed waiter, after the event's lock is released: from here on its thread may destroy the event.
  void HandOver() {
    const ScopedLock lock(mutex_);
    state_ = State::Woken;
    condition_.Broadcast();
  }

  bool HasGivenUp() {
    const ScopedLock lock(mutex_);
    return state_ == State::GaveUp;
  }

  // The waiting thread's part. True when a Set woke it.
  bool Wait(uint32_t milliseconds) {
    const ScopedLock lock(mutex_);
    // The wait is a cancellation point, and a cancelled thread unwinds from it holding the mutex again. It settles
    // here, before the frames that may destroy the event unwind.
    const struct Settling {
      EventWaiter& waiter;
      ~Settling() { waiter.Settle(); }
    } settling{*this};
    condition_.Wait(mutex_, milliseconds, [this] { return state_ == State::Woken; });
    return Settle();
  }

private:
  enum class State { Waiting, Claimed, Woken, GaveUp };

  // Under mutex_, once the wait has ended, and again on the way out, where it changes nothing. A waiter that no Set
  // has claimed gives up. A claimed one waits for its hand-over, which its waker makes right after releasing the
  // event's lock: leaving before it, the thread could destroy the event while that Set still uses it.
  bool Settle() {
    if (state_ == State::Waiting)
      state_ = State::GaveUp;
    if (state_ == State::Claimed) {
      int previous = PTHREAD_CANCEL_ENABLE;
      pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &previous);
      condition_.Wait(mutex_, Infinite, [this] { return state_ == State::Woken; });
      pthread_setcancelstate(previous, nullptr);
    }
    return state_ == State::Woken;
  }

  Condition condition_;
  Mutex mutex_;
  State state_ = State::Waiting;
  std::atomic<int> references_{2};
};

Event::~Event() {
  const ScopedLock lock(mutex_); // Orders this after the listing of a waiter that the caller forgot.
  bool awaited = false;
  while (EventWaiter* waiter = waiters_) {
    waiters_ = waiter->next;
    awaited = awaited || !waiter->HasGivenUp();
    waiter->Release();
  }
  Source.Check(!awaited, "EVENT_DATA.Waiters->empty() || !\"Destroying Event which is being Wait()'ed for\"", 191);
}

void Event::Set() {
  EventWaiter* claimed = nullptr; // In the order they came.
  {
    const ScopedLock lock(mutex_);
    if (signaled_)
      return;
    signaled_ = true;
    EventWaiter** last = &claimed;
    while (signaled_ && waiters_) {
      EventWaiter* waiter = std::exchange(waiters_, waiters_->next);
      if (waiter->Claim()) {
        waiter->next = nullptr;
        *last = waiter;
        last = &waiter->next;
        signaled_ = manualReset_;
      } else {
        waiter->Release();
      }
    }
  }
  // The first waiter handed over may destroy the event: only the claimed waiters, which this holds, are touched.
  while (EventWaiter* waiter = claimed) {
    claimed = waiter->next;
    waiter->HandOver();
    waiter->Release();
  }
}

void Event::Reset() {
  const ScopedLock lock(mutex_);
  signaled_ = false;
}

bool Event::Wait(uint32_t milliseconds) {
  EventWaiter* waiter = nullptr;
  {
    const ScopedLock lock(mutex_);
    if (signaled_) {
      signaled_ = manualReset_;
      return true;
    }
    if (milliseconds == 0)
      return false;
    waiter = new EventWaiter;
    // Waiters that gave up stay listed until the next Wait or Set comes by.
    EventWaiter** link = &waiters_;
    while (EventWaiter* listed = *link) {
      if (listed->HasGivenUp()) {
        *link = listed->next;
        listed->Release();
      } else {
        link = &listed->next;
      }
    }
    *link = waiter;
  }
  const struct Reference {
    EventWaiter* waiter;
    ~Reference() { waiter->Release(); }
  } reference{waiter};
  const bool woken = waiter->Wait(milliseconds);
  Source.Check(woken || milliseconds != Infinite, "millisec != ~0U || result", 273);
  return woken;
}

} // namespace Common
