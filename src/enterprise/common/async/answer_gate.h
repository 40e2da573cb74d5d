#pragma once

#include <utility>

#include "core/common/non_copyable.h"
#include "core/common/unix/mutex.h"
#include "enterprise/common/async/action.h"

namespace Async {

// Stands between a run and a host that may keep the object it was handed beyond the run, and call it late, twice or
// from inside the call that started it. The run takes one answer, and only while it waits for one; every other answer
// is a stray, which the gate's owner disposes of without touching the run. Any thread.
class AnswerGate : Common::NonCopyable {
public:
  explicit AnswerGate(ActionHandler& run) : run_(&run) {}

  // Calls `deliver` with the run's handler while the run waits for its answer, else `stray`, which is told whether
  // it is the first answer since the run gave up. Both run under the gate's lock: once Close has returned, no answer
  // is being delivered, and the run may free what it lent.
  template <typename Deliver, typename Stray>
  void Answer(Deliver&& deliver, Stray&& stray) {
    const Common::ScopedLock guard(mutex_);
    switch (std::exchange(state_, State::Answered)) {
    case State::Waiting:
      return deliver(*run_);
    case State::GivenUp:
      return stray(true);
    case State::Answered:
      return stray(false);
    }
  }

  // The run ends without waiting for its answer. When none had come, so that one may still come late, `giveUp` runs
  // under the gate's lock: a late answer finds whatever it did done.
  template <typename GiveUp>
  void Close(GiveUp&& giveUp) {
    const Common::ScopedLock guard(mutex_);
    if (state_ != State::Waiting)
      return;
    state_ = State::GivenUp;
    giveUp();
  }

  void Close() {
    Close([] {});
  }

private:
  enum class State { Waiting, GivenUp, Answered };

  Common::Mutex mutex_;
  ActionHandler* const run_;
  State state_ = State::Waiting;
};

} // namespace Async
