/*
 * Hands the host this module's addons, namely one for each log command and the DML provider's. A
 * command addon does no more than name itself and create its factory when asked.
 */
#include "enterprise/common/logging/dml/dml_provider_addon.h"
#include "enterprise/common/tol/command/base_factory_addon.h"
#include "enterprise/core/addons/impl/module.h"
#include "enterprise/tools/log/impl/command_factories.h"

namespace {

// The name is a template argument, so it has to be an array with static storage, as the constants
// below are. A string literal would not compile in its place. Each call of CreateFactory gives a
// new factory, which the caller owns.
template <typename Factory, const char* Name>
class CommandAddon final : public Tol::BaseFactoryAddon {
  std::string GetName() const override { return Name; }

  std::unique_ptr<Tol::CommandFactory> CreateFactory(Runtime::ComponentAccessor&) override {
    return std::make_unique<Factory>();
  }
};

constexpr char SelectionName[] = "Command addon for log selection";
constexpr char CleanupName[] = "Command addon for log cleanup";
constexpr char ConfigureName[] = "Command addon for log configure";

using LogSelectionCommandAddon = CommandAddon<Tools::Log::SelectCommandFactory, SelectionName>;
using LogCleanupCommandAddon = CommandAddon<Tools::Log::ClearCommandFactory, CleanupName>;
using LogConfigureCommandAddon = CommandAddon<Tools::Log::ConfigureCommandFactory, ConfigureName>;

} // namespace

void Core::Module::RegisterAddons(AddonHost& host) {
  HandOver<LogSelectionCommandAddon>(host);
  HandOver<LogCleanupCommandAddon>(host);
  HandOver<LogConfigureCommandAddon>(host);
  HandOver(host, Logging::CreateDmlProviderAddon());
}
