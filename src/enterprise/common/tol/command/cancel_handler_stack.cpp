#include "enterprise/common/tol/command/cancel_handler_stack.h"

#include <cxxabi.h>

#include <algorithm>
#include <exception>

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
  // An exception of another type is the host's to see, but only once every handler below has been told: the
  // command's own handler is the last.
  std::exception_ptr foreign;
  // By position, because each call may change the array.
  for (size_t untold = handlers_.size(); untold > 0; untold = std::min(untold - 1, handlers_.size())) {
    try {
      TraceFailure([&] { return handlers_[untold - 1]->Cancel(reason); });
    } catch (const abi::__forced_unwind&) {
      throw; // The thread is being cancelled, and stopping that would abort the process.
    } catch (...) {
      if (!foreign)
        foreign = std::current_exception();
    }
  }
  if (foreign)
    std::rethrow_exception(foreign);
  return Common::SuccessError;
}

} // namespace Tol
