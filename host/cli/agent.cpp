#include "host/cli/agent.h"

#include "host/components/command_runtime.h"

namespace Host {

void Agent::Start(const std::optional<std::filesystem::path>& database) {
  types_.emplace(module_);
  if (database)
    components_.SetLogs(logs_.emplace(*database));
}

Tol::SharedUnit Agent::Run(const Common::Guid& command, const Por::View::Unit& argument) {
  return RunCommand(*CreateCommand(FindFactory(module_, components_, command), argument), components_);
}

} // namespace Host
