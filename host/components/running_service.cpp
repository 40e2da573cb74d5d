/*
 * Finds the module's first service add-on and ties the Start and Stop of its life cycle to
 * construction and destruction.
 */
#include "host/components/running_service.h"

#include "core/common/trace.h"
#include "host/components/errors.h"

namespace Host {
namespace {

Core::ServiceAddOn& FindService(const LoadedModule& module) {
  const auto services = module.Offering<Core::ServiceAddOn>();
  if (services.empty())
    throw MakeError(Errors::NoService, "The module has no service add-on.");
  return *services.front();
}

} // namespace

RunningService::RunningService(const LoadedModule& module, Runtime::ComponentAccessor& components)
    : lifeCycle_(FindService(module).GetLifeCycle(components)) {
  // If this throws, the destructor does not run, so Stop is not called after a failed Start.
  Common::ThrowIfFailed(lifeCycle_->Start());
}

RunningService::~RunningService() {
  // A destructor must not throw, so a failure is only traced.
  if (const Common::Error error = lifeCycle_->Stop(); error.Failed())
    Common::TraceError(Common::TraceLevel::Failure, error);
}

} // namespace Host
