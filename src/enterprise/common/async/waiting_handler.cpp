#include "enterprise/common/async/waiting_handler.h"

#include "enterprise/common/async/synchronization_callback.h"

namespace Async {

void WaitingHandler::Completed(const Common::Error& result) {
  result_ = result;
  event_.Set();
}

Common::Error WaitingHandler::Wait(void* context) {
  try {
    NotifySynchronizationCallbacks(context);
  } catch (...) {
    // The action still refers to this handler, which unwinding would destroy.
    event_.Wait();
    throw;
  }
  event_.Wait();
  return result_;
}

} // namespace Async
