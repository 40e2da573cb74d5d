#include "enterprise/common/tol/command/base_factory.h"

#include "core/common/error_parameters.h"
#include "core/common/format_message.h"
#include "enterprise/common/por/util/copy.h"
#include "enterprise/common/runtime/component_registry.h"
#include "enterprise/common/tol/command/command_prototype.h"
#include "enterprise/common/tol/command/constants.h"
#include "enterprise/common/tol/error_codes.h"

namespace Tol {
namespace {

constexpr Common::SourceFile Source{"enterprise/common/tol/command/base_factory", 0x180CF35A6987222D};

} // namespace

Common::Error BaseCommandFactory::CreateCommand(const Por::View::Unit& argument, std::unique_ptr<Command>& command) {
  try {
    if (std::unique_ptr<CommandPrototype> prototype = MakePrototype()) {
      Por::Construction::UnitFactory& factory = Runtime::ComponentRegistry::GetViewUnitFactory();
      prototype->SetArgument(Por::Util::CopyUnit(argument, factory), factory);
      command = std::move(prototype);
    } else {
      command = MakeCommand(argument);
    }
    return Common::SuccessError;
  } catch (const Common::Error& error) {
    return Common::MakeTraceLevelError(Errors::CommandNotCreated,
                                       Common::FormatMessage(CommandNotCreatedKey, GetId().ToString()),
                                       Source.Tag("CreateCommand", 50))
        .SetCause(error);
  }
}

bool BaseCommandFactory::IsBusinessCategory() const { return descriptor_.category == BusinessCategory; }

std::unique_ptr<CommandPrototype> BaseCommandFactory::MakePrototype() { return nullptr; }

} // namespace Tol
