#pragma once

#include <filesystem>
#include <optional>

#include "enterprise/common/tol/command/command.h"
#include "host/components/activity_context.h"
#include "host/components/loaded_module.h"
#include "host/components/log_store.h"
#include "host/components/standard_components.h"
#include "host/components/type_registrar.h"

namespace Host {

// The loaded module with the components that it is offered. Failures are thrown as Common::Error, and must be gone,
// like everything else that came from the module, before the agent is.
class Agent : Common::NonCopyable {
public:
  explicit Agent(const std::filesystem::path& module) : module_(module) {}

  // What a host does once with a freshly loaded module. Without a database the log is empty.
  void Start(const std::optional<std::filesystem::path>& database);

  const LoadedModule& Module() const { return module_; }
  StandardComponents& Components() { return components_; }

  // The command's result unit, if it has one; with a taker, the taker has it during the run (see RunCommand).
  Tol::SharedUnit Run(const Common::Guid& command, const Por::View::Unit& argument, ResultTaker take = {});

private:
  const LoadedModule module_;
  std::optional<TypeRegistrar> types_;
  std::optional<LogStore> logs_;
  StandardComponents components_;
};

} // namespace Host
