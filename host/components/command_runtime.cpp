#include "host/components/command_runtime.h"

#include "host/components/errors.h"

namespace Host {

Tol::CommandFactory& FindFactory(const LoadedModule& module, Runtime::ComponentAccessor& components,
                                 const Common::Guid& id) {
  for (Tol::FactoryAddon* addon : module.Offering<Tol::FactoryAddon>()) {
    Tol::CommandFactory* factory = nullptr;
    Common::ThrowIfFailed(addon->GetFactory(components, factory));
    if (factory && factory->GetId() == id)
      return *factory;
  }
  throw MakeError(Errors::NoSuchCommand, "The module has no command " + id.ToString() + ".");
}

std::unique_ptr<Tol::Command> CreateCommand(Tol::CommandFactory& factory, const Por::View::Unit& argument) {
  std::unique_ptr<Tol::Command> command;
  Common::ThrowIfFailed(factory.CreateCommand(argument, command));
  return command;
}

Tol::SharedUnit RunCommand(Tol::Command& command, Runtime::ComponentAccessor& components, ResultTaker take) {
  ActivityContext context(components, std::move(take));
  Common::ThrowIfFailed(command.Run(context));
  return context.Result();
}

} // namespace Host
