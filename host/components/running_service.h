#pragma once

#include <memory>

#include "enterprise/service/addon/service_addon.h"
#include "host/components/loaded_module.h"

namespace Host {

// The life cycle of a module's service add-on, started for as long as this exists. A failure to start is thrown.
// The module and the components must outlive it.
class RunningService : Common::NonCopyable {
public:
  RunningService(const LoadedModule& module, Runtime::ComponentAccessor& components);
  ~RunningService();

private:
  std::shared_ptr<Core::ServiceAddOnLifeCycle> lifeCycle_;
};

} // namespace Host
