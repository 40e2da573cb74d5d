#pragma once

#include "core/common/unix/event.h"
#include "enterprise/common/async/action.h"

namespace Async {

// Turns an action into a blocking call. With autoReset, one Completed releases one Wait.
class WaitingHandler final : public ActionHandler {
public:
  explicit WaitingHandler(bool autoReset) : event_(!autoReset, false) {}

  void Completed(const Common::Error& result) override;

  // Runs the calling thread's synchronization callbacks with `context`, then blocks without a time limit.
  // What a callback throws is passed on once the action has completed, and a cancellation of the thread during the
  // wait takes effect only then, too.
  Common::Error Wait(void* context);

private:
  Common::Event event_;
  Common::Error result_;
};

} // namespace Async
