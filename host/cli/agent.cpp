/*
 * Readies a loaded module and runs its commands. Start registers the types and chooses the log
 * that the components offer: a store on the given database, or an object that reports no rows.
 */
#include "host/cli/agent.h"

#include "host/components/command_runtime.h"

namespace Host {
namespace {

struct EmptyLogs final : LogViewManagement::LogViewManager {
  Common::Error Select(const LogViewManagement::RowSelection&, uint32_t& totalRows,
                       LogViewManagement::LogRows&) override {
    totalRows = 0;
    return {};
  }

  Common::Error Clear() override { return {}; }
};

// Shared by the agents without a database, which is harmless as it has no state.
constinit EmptyLogs NoRows;

} // namespace

void Agent::Start(const std::optional<std::filesystem::path>& database) {
  types_.emplace(module_);
  if (database)
    components_.SetLogs(logs_.emplace(*database));
  else
    components_.SetLogs(NoRows);
}

Tol::SharedUnit Agent::Run(const Common::Guid& command, const Por::View::Unit& argument, ResultTaker take) {
  return RunCommand(*CreateCommand(FindFactory(module_, components_, command), argument), components_, std::move(take));
}

} // namespace Host
