#pragma once

// How the host runs a service of the module. The order of the operations is fixed.

#include <memory>

#include "core/common/error.h"
#include "enterprise/common/runtime/component_accessor.h"

namespace Core {

// Calls on one life cycle must not overlap. The host stops it before unloading the module.
class ServiceAddOnLifeCycle {
public:
  virtual ~ServiceAddOnLifeCycle() = default;

  virtual Common::Error Start() = 0;
  virtual bool IsStarted() const = 0;
  virtual Common::Error Stop() = 0;
};

class ServiceAddOn {
public:
  virtual ~ServiceAddOn() = default;

  // A new life cycle on every call; the accessor must outlive it. A failure is thrown as a Common::Error.
  virtual std::shared_ptr<ServiceAddOnLifeCycle> GetLifeCycle(Runtime::ComponentAccessor& accessor) = 0;
};

} // namespace Core
