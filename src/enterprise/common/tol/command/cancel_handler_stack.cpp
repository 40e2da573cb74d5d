#include "enterprise/common/tol/command/cancel_handler_stack.h"

#include <algorithm>

#include "core/common/host_call.h"
#include "enterprise/common/async/job_control.h"
#include "enterprise/common/tol/utils/trace_failure.h"

namespace Tol {

void CancelHandlerStack::Push(CancelHandler& handler) {
  const Common::ScopedLock lock(mutex_);
  handlers_.push_back(&handler);
  if (cancelled_)
    TraceFailure([&] { return handler.Cancel(reason_); });
}

void CancelHandlerStack::Pop() {
  const Common::ScopedLock lock(mutex_);
  handlers_.pop_back();
}

Common::Error CancelHandlerStack::Cancel(const Common::Error& reason) {
  const Common::ScopedLock lock(mutex_);
  cancelled_ = true;
  reason_ = reason;
  // By position, because each call may change the array.
  size_t untold = handlers_.size();
  const auto next = [&] { untold = std::min(untold - 1, handlers_.size()); };
  const auto tell = [&] { return handlers_[untold - 1]->Cancel(reason); };
  // An exception of another type, or the cancellation of the thread, is the host's to see, but only once every
  // handler below has been told: the command's own handler is the last.
  const auto tellTheRest = [&] {
    next();
    while (untold > 0) {
      TraceFailure([&] { return Common::HostCall::Close(tell, Async::DescribeHostThrow); });
      next();
    }
  };
  while (untold > 0) {
    Common::HostCall::Open([&] { TraceFailure(tell); }, tellTheRest);
    next();
  }
  return Common::SuccessError;
}

} // namespace Tol
