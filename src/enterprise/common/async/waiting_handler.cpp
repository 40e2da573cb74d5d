#include "enterprise/common/async/waiting_handler.h"

#include <pthread.h>

#include "core/common/host_call.h"
#include "enterprise/common/async/synchronization_callback.h"

namespace Async {
namespace {

// The action refers to the handler until it completes, so a thread that is cancelled while it waits leaves only once
// the answer has come: the wait is no cancellation point.
void WaitForAnswer(Common::Event& event) {
  int previous = PTHREAD_CANCEL_ENABLE;
  pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &previous);
  event.Wait();
  pthread_setcancelstate(previous, nullptr);
}

} // namespace

void WaitingHandler::Completed(const Common::Error& result) {
  result_ = result;
  event_.Set();
}

Common::Error WaitingHandler::Wait(void* context) {
  // The action still refers to this handler, which unwinding would destroy.
  Common::HostCall::Open([&] { NotifySynchronizationCallbacks(context); }, [&] { WaitForAnswer(event_); });
  WaitForAnswer(event_);
  return result_;
}

} // namespace Async
