#pragma once

#include "enterprise/common/runtime/component_registry.h"
#include "enterprise/common/tol/command/base_factory.h"
#include "enterprise/core/addons/impl/addon_impl.h"

namespace Tol {

// An add-on that makes its factory on the first request and keeps it. The order of the operations is fixed.
class BaseFactoryAddon : public Core::AddonImpl, public FactoryAddon {
public:
  uint32_t GetVersion() const override { return 1; }
  Common::Error GetFactory(Runtime::ComponentAccessor& accessor, CommandFactory*& factory) override;
  void ReleaseFactory() override;

protected:
  BaseFactoryAddon() { RegisterInterface<FactoryAddon>(); }

  // The first is asked only when the second gives null. A thrown Common::Error is GetFactory's result.
  virtual std::unique_ptr<CommandFactory> CreateFactory(Runtime::ComponentAccessor& accessor) = 0;
  virtual std::unique_ptr<BaseCommandFactory> CreatePrototypeFactory() { return nullptr; }

  // Called while the factory still exists.
  virtual void OnRelease() {}

  // Over the accessor of the last request that had to make a factory; null before the first.
  const Runtime::ComponentRegistry* GetRegistry() const { return registry_.get(); }

private:
  std::unique_ptr<CommandFactory> MakeFactory(Runtime::ComponentAccessor& accessor);

  std::unique_ptr<CommandFactory> factory_;
  std::unique_ptr<Runtime::ComponentRegistry> registry_;
};

} // namespace Tol
