#pragma once

#include "core/common/host_call.h"
#include "enterprise/common/async/job_control.h"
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
    TraceFailure(
        [&] { return Common::HostCall::Close([&] { return context_.PopCancelHandler(); }, Async::DescribeHostThrow); });
  }

private:
  ActivityContext& context_;
};

} // namespace Tol
