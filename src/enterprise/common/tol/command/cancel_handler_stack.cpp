#include "enterprise/common/tol/command/cancel_handler_stack.h"

#include <algorithm>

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
  for (size_t untold = handlers_.size(); untold > 0; untold = std::min(untold - 1, handlers_.size()))
    TraceFailure([&] { return handlers_[untold - 1]->Cancel(reason); });
  return Common::SuccessError;
}

} // namespace Tol
