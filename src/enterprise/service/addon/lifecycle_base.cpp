/*
 * Turns a Common::Error thrown by DoStart or DoStop into a returned error that names the service.
 * Other exceptions pass through to the caller.
 */
#include "enterprise/service/addon/lifecycle_base.h"

#include "core/common/error_parameters.h"
#include "core/common/format_message.h"
#include "enterprise/core/error_codes.h"

namespace Core {
namespace {

constexpr Common::SourceFile Source{"enterprise/service/addon/lifecycle_base"};

} // namespace

Common::Error ServiceAddonLifeCycleBase::Start() {
  try {
    DoStart();
    // Reached only when DoStart returns. A failed start leaves the flag as it was, which is true
    // if the service was already started.
    started_ = true;
    return Common::SuccessError;
  } catch (const Common::Error& cause) {
    return Common::MakeTraceLevelError(Errors::ServiceNotStarted,
                                       Common::FormatMessage(ServiceNotStartedKey, GetName()), Source.Tag("Start", 39))
        .SetCause(cause);
  }
}

Common::Error ServiceAddonLifeCycleBase::Stop() {
  // Cleared first, so IsStarted is already false while DoStop runs.
  started_ = false;
  try {
    DoStop();
    return Common::SuccessError;
  } catch (const Common::Error& cause) {
    return Common::MakeTraceLevelError(Errors::ServiceNotStopped,
                                       Common::FormatMessage(ServiceNotStoppedKey, GetName()), Source.Tag("Stop", 58))
        .SetCause(cause);
  }
}

} // namespace Core
