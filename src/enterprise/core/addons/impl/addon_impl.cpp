/*
 * Takes over the host's environment for the module: the loader provider first, then the trace
 * level.
 */
#include "enterprise/core/addons/impl/addon_impl.h"

#include "core/common/trace.h"
#include "enterprise/core/addons/impl/loader_provider_client.h"

namespace Core {

void AddonImpl::Initialize(const AddonEnvironment& environment) {
  AddonLoaderProviderClient::SetInstance(environment.provider);
  Common::SetTraceLevel(static_cast<int>(environment.traceLevel));
}

} // namespace Core
