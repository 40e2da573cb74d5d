/*
 * Connects the host's command runtime to the three log commands. Each constructor describes its
 * command to the base class by id, queue, kind and category, and the base class obtains a new
 * command through the private MakeCommand.
 */
#pragma once

#include "enterprise/common/tol/command/base_factory.h"
#include "enterprise/common/tol/command/constants.h"
#include "enterprise/tools/log/impl/command_ids.h"
#include "enterprise/tools/log/impl/commands.h"

namespace Tools::Log {

// What it selects is the affair of the host's command runtime.
inline constexpr uint32_t CommandKind = 2;

class SelectCommandFactory final : public Tol::BaseCommandFactory {
public:
  SelectCommandFactory()
      : BaseCommandFactory({SelectCommandId, Tol::DefaultQueue, CommandKind, Tol::InfrastructuralCategory}) {}

private:
  std::unique_ptr<Tol::Command> MakeCommand(const Por::View::Unit& argument) override {
    return MakeSelectCommand(argument);
  }
};

class ClearCommandFactory final : public Tol::BaseCommandFactory {
public:
  ClearCommandFactory() : BaseCommandFactory({ClearCommandId, Tol::DefaultQueue, CommandKind, Tol::BusinessCategory}) {}

private:
  // The argument is ignored, because clearing takes no parameters.
  std::unique_ptr<Tol::Command> MakeCommand(const Por::View::Unit&) override { return MakeClearCommand(); }
};

class ConfigureCommandFactory final : public Tol::BaseCommandFactory {
public:
  ConfigureCommandFactory()
      : BaseCommandFactory({ConfigureCommandId, Tol::DefaultQueue, CommandKind, Tol::BusinessCategory}) {}

private:
  // An argument that is not a string unit throws here, so no command comes into being for it.
  std::unique_ptr<Tol::Command> MakeCommand(const Por::View::Unit& argument) override {
    return MakeConfigureCommand(argument);
  }
};

} // namespace Tools::Log
