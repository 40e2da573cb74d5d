#pragma once

// Finds and runs a module's commands. Failures are thrown as Common::Error.

#include "enterprise/common/tol/command/command_factory.h"
#include "host/components/activity_context.h"
#include "host/components/loaded_module.h"

namespace Host {

// Stays its add-on's. The first calls for a module must not overlap, because they make its factories.
Tol::CommandFactory& FindFactory(const LoadedModule& module, Runtime::ComponentAccessor& components,
                                 const Common::Guid& id);

std::unique_ptr<Tol::Command> CreateCommand(Tol::CommandFactory& factory, const Por::View::Unit& argument);

// Runs the command once, and gives its result unit if it has one. That of a failed run is dropped. With a taker,
// the taker has the result during the run and nothing is given.
Tol::SharedUnit RunCommand(Tol::Command& command, Runtime::ComponentAccessor& components, ResultTaker take = {});

} // namespace Host
