#include "enterprise/common/tol/command/base_factory_addon.h"

namespace Tol {

Common::Error BaseFactoryAddon::GetFactory(Runtime::ComponentAccessor& accessor, CommandFactory*& factory) {
  try {
    if (!factory_)
      factory_ = MakeFactory(accessor);
  } catch (const Common::Error& error) {
    return error;
  }
  factory = factory_.get();
  return Common::SuccessError;
}

void BaseFactoryAddon::ReleaseFactory() {
  OnRelease();
  factory_.reset();
}

std::unique_ptr<CommandFactory> BaseFactoryAddon::MakeFactory(Runtime::ComponentAccessor& accessor) {
  registry_ = std::make_unique<Runtime::ComponentRegistry>(accessor);
  std::unique_ptr<BaseCommandFactory> prototypeFactory = CreatePrototypeFactory();
  if (!prototypeFactory)
    return CreateFactory(accessor);
  prototypeFactory->SetServiceAccessor(accessor);
  return prototypeFactory;
}

} // namespace Tol
