#pragma once

#include "enterprise/common/tol/command/activity_context.h"
#include "enterprise/common/tol/utils/trace_failure.h"

namespace Tol {

// Keeps a cancel handler registered with the host.
class CancelHandlerScope : Common::NonCopyable {
public:
  // Throws the context's refusal.
  CancelHandlerScope(ActivityContext& context, CancelHandler& handler) : context_(context) {
    Common::ThrowIfFailed(context_.PushCancelHandler(handler));
  }

  virtual ~CancelHandlerScope() {
    try {
      TraceFailure([&] { return context_.PopCancelHandler(); });
    } catch (...) {
      // Whatever else the host throws must not end its process from inside a destructor.
      Common::TraceError(Common::TraceLevel::Handled, Common::Error::MakeFallbackError());
    }
  }

private:
  ActivityContext& context_;
};

} // namespace Tol
