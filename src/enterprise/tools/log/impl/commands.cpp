/*
 * Implements the commands that select rows from the log, clear it and configure logging. The Make
 * functions read the argument unit first, so that a command starts out with its parameters parsed
 * and constant. When run, selecting and clearing go to the log view manager found through the
 * activity's accessor, while configuring goes to the logging library. Those that have an answer
 * write it into a unit and set that as the context's result.
 */
#include "enterprise/tools/log/impl/commands.h"

#include <utility>

#include "core/common/format_message.h"
#include "enterprise/common/por/access/const_unit.h"
#include "enterprise/common/runtime/component_registry.h"
#include "enterprise/common/tol/command/command_base.h"
#include "enterprise/management_server/utils/operational.h"
#include "enterprise/tools/log/binding/command_binding.h"
#include "enterprise/tools/log/binding/log_view_manager.h"
#include "enterprise/tools/log/impl/command_ids.h"
#include "enterprise/tools/log/impl/error_codes.h"
#include "ext/logging_wrappers.h"

namespace Tools::Log {
namespace {

using LogViewManagement::LogViewManager;
using LogViewManagement::RowSelection;

constexpr Common::SourceFile Source{"enterprise/tools/log/impl/commands", 0xFB70C711656D25DE};

// Looks the manager up anew for each run. A host without one makes the run fail with
// NoLogViewManager, so that callers can use the reference without a check.
LogViewManager& GetLogManager(Runtime::ComponentAccessor& accessor) {
  auto* manager = Runtime::GetComponentRegistry(accessor).Find<LogViewManager>(Runtime::ComponentIds::LogViewManager);
  if (!manager)
    throw Common::Error(Errors::NoLogViewManager, NoLogViewManagerKey, Source.Tag("GetLogManager", 42));
  return *manager;
}

// The library's status is dropped and its text is the whole answer, which is empty when the
// library hands out none.
std::string ControlLogging(const std::string& configuration) {
  std::string answer;
  Logging::CallForText(answer, [&](char** text) { return Logging_Control(configuration.c_str(), text); });
  return answer;
}

class SelectCommand final : public Tol::CommandBase {
public:
  explicit SelectCommand(RowSelection selection) : selection_(std::move(selection)) {}

private:
  std::u16string GetName() const override { return Common::FormatMessage(SelectCommandNameKey); }
  Common::Guid GetId() const override { return SelectCommandId; }

  Common::Error SafeExecute(Tol::ActivityContext& context) override {
    Result result; // Of this run alone, because the manager appends to it.
    // The outcome is held back until the result is set. Returning a failure at once would lose the
    // rows found before it.
    Common::Error outcome =
        GetLogManager(context.GetServiceAccessor()).Select(selection_, result.TotalRows, result.Rows);
    Por::Construction::UnitPtr unit;
    // Has to come before the rows are cleared, since the unit is written from them.
    WriteSelectResult(unit, result, *GetUnitFactory());
    result.Rows.clear(); // The host is about to make yet another copy.
    context.SetResult(*unit);
    return outcome;
  }

  const RowSelection selection_;
};

class ClearCommand final : public Tol::CommandBase {
  std::u16string GetName() const override { return Common::FormatMessage(ClearCommandNameKey); }
  Common::Guid GetId() const override { return ClearCommandId; }
  std::u16string GetDescription() const override { return Common::FormatMessage(ClearCommandDescriptionKey); }

  Common::Error SafeExecute(Tol::ActivityContext& context) override {
    return GetLogManager(context.GetServiceAccessor()).Clear();
  }
};

class ConfigureCommand final : public Tol::CommandBase {
public:
  explicit ConfigureCommand(std::string text) : text_(std::move(text)) {}

private:
  std::u16string GetName() const override { return Common::FormatMessage(ConfigureCommandNameKey); }
  Common::Guid GetId() const override { return ConfigureCommandId; }
  std::u16string GetDescription() const override { return Common::FormatMessage(ConfigureCommandDescriptionKey); }

  Common::Error SafeExecute(Tol::ActivityContext& context) override {
    // Starts as false, so that a check which succeeds without setting the flag counts as a
    // refusal.
    bool isAdmin = false;
    // A check that could not be made is reported with its own error, apart from the plain refusal
    // below.
    if (Common::Error failure = CheckUserAdminRights(isAdmin); failure.Failed())
      return failure;
    if (!isAdmin)
      return {Errors::AccessDenied, AdministratorRequiredKey, Source.Tag("SafeExecute", 120)};

    Por::Construction::UnitPtr unit;
    // Reached by administrators only. The configuration takes effect within this expression,
    // before there is any result to set.
    WriteConfigureResult(unit, ControlLogging(text_), *GetUnitFactory());
    context.SetResult(*unit);
    return Common::SuccessError;
  }

  const std::string text_;
};

} // namespace

std::unique_ptr<Tol::Command> MakeSelectCommand(const Por::View::Unit& argument) {
  RowSelection selection;
  // Filled here and then moved into the command, whose runs all use this same selection.
  ReadSelectArgument(argument, selection, Por::GetViewUnitFactory());
  return std::make_unique<SelectCommand>(std::move(selection));
}

std::unique_ptr<Tol::Command> MakeClearCommand() { return std::make_unique<ClearCommand>(); }

std::unique_ptr<Tol::Command> MakeConfigureCommand(const Por::View::Unit& argument) {
  return std::make_unique<ConfigureCommand>(ReadConfigureArgument(argument));
}

} // namespace Tools::Log
