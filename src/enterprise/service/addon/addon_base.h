#pragma once

#include "enterprise/core/addons/impl/addon_impl.h"
#include "enterprise/service/addon/service_addon.h"

namespace Core {

class ServiceAddonBase : public AddOnImplBase<ServiceAddOn, Detail::EmptyBase> {
protected:
  ServiceAddonBase() : AddOnImplBase("UnnamedAddon", 1) {}

  // A thrown Common::Error reaches the host as the cause of Errors::LifeCycleNotCreated.
  virtual std::shared_ptr<ServiceAddOnLifeCycle> CreateLifeCycle(Runtime::ComponentAccessor& accessor) = 0;

public:
  std::shared_ptr<ServiceAddOnLifeCycle> GetLifeCycle(Runtime::ComponentAccessor& accessor) override;
};

} // namespace Core
