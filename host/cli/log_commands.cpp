/*
 * Defines the subcommands that run the module's log commands through the agent. A builder
 * registers its syntax and returns a function to call after parsing; where there are options, a
 * shared object carries their values from the parser to that function. A missing result is a
 * failure for select and configure, while clear ignores the result.
 */
#include "host/cli/log_commands.h"

#include <exception>
#include <iostream>

#include <CLI/CLI.hpp>

#include "enterprise/common/por/unit_factory.h"
#include "enterprise/common/por/util/value_access.h"
#include "enterprise/tools/log/impl/command_ids.h"
#include "host/cli/argument_values.h"
#include "host/cli/filter_argument.h"
#include "host/cli/standard_output.h"
#include "host/components/select_argument.h"

namespace Host {
namespace {

Common::Error NoResult() { return MakeError(Errors::NoResult, "The command delivered no result."); }

// For results that are read after the run. Select uses a taker instead and makes the same check
// itself.
Tol::SharedUnit RunForResult(Agent& agent, const Common::Guid& command, const Por::View::Unit& argument) {
  Tol::SharedUnit result = agent.Run(command, argument);
  if (!result)
    throw NoResult();
  return result;
}

// The number keeps its default when the option is absent. It is held by reference, so its owner
// must outlive the parsing.
void AddNumber(CLI::App& syntax, const std::string& name, uint32_t& number, const std::string& help) {
  const auto read = [name, &number](const std::string& text) { ReadArgument(name, text, number); };
  syntax.add_option_function<std::string>(name, read, help)->type_name("N");
}

Subcommand Select(CLI::App& app) {
  const auto selection = std::make_shared<LogViewManagement::RowSelection>();
  CLI::App* syntax = app.add_subcommand("select", "Print log rows as JSON: {\"Rows\": [...], \"TotalRows\": N}");
  // TakeAll lets the option be repeated, and the callback gets the values one by one, so several
  // filters add up in the same selection.
  syntax->add_option("--filter", "Only rows that match; may be repeated")
      ->type_name("MEMBER=VALUE")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->each([selection](const std::string& text) { ReadFilterArgument(text, selection->Filter); });
  syntax->add_flag_callback(
      "--descending", [selection] { selection->AscendingOrder = false; }, "Newest first");
  AddNumber(*syntax, "--offset", selection->StartOffset, "Skip this many rows");
  AddNumber(*syntax, "--limit", selection->Limit, "Print at most this many rows; 0 means all");
  syntax->footer("MEMBER is one of " + ListFilterMembers() +
                 ".\nJobIds and WorkflowIDs are GUIDs with commas between. SeverityFlags is a mask over Severity.\n"
                 "StartDate and FinishDate are inclusive, in milliseconds since 1970.\n"
                 "TotalRows counts every row that matches, whatever the offset and the limit.");

  return {syntax, true, [selection](Agent& agent) {
            // Kept as the text to print. Whatever the writing throws is the command line's failure, not the run's.
            JsonText text;
            // Kept apart from the text, so that a result that could not be written is not reported
            // as a missing one.
            bool delivered = false;
            std::exception_ptr unwritable;
            agent.Run(Tools::Log::SelectCommandId, *MakeSelectArgument(*selection), [&](const Por::View::Unit& result) {
              delivered = true;
              // Starts afresh on each call: if the taker is called again, only the last result and
              // its failure count.
              text.Clear();
              unwritable = nullptr;
              try {
                WriteJson(result, text);
              } catch (...) {
                unwritable = std::current_exception();
              }
            });
            // Comes after the run, so a failure of the run itself, thrown by Run, takes
            // precedence.
            if (unwritable)
              std::rethrow_exception(unwritable);
            if (!delivered)
              throw NoResult();
            // Nothing is printed until the run has succeeded, so a failed select leaves standard
            // output empty.
            PrintLine(text);
          }};
}

Subcommand Clear(CLI::App& app) {
  // The command takes no input, so it gets a nil unit. Run reports a failure by throwing.
  return {app.add_subcommand("clear", "Remove every row from the log"), true,
          [](Agent& agent) { agent.Run(Tools::Log::ClearCommandId, *Por::GetDefaultUnitFactory().CreateNil()); }};
}

Subcommand Configure(CLI::App& app) {
  // Shared because the parser writes to the string after this function has returned, and the
  // command reads it later still.
  const auto text = std::make_shared<std::string>();
  CLI::App* syntax =
      app.add_subcommand("configure", "Pass a text to the logging library and print its answer; for root only");
  syntax->add_option("TEXT", *text, "'level' asks for the lowest level that is traced, 'level=N' sets it")->required();

  // The false says that no log database is needed; one is opened only if --db is given.
  return {syntax, false, [text](Agent& agent) {
            const auto argument = Por::GetDefaultUnitFactory().Create(DecodeUtf8(*text));
            const auto answer = RunForResult(agent, Tools::Log::ConfigureCommandId, *argument);
            std::cout << EncodeUtf8(Por::Util::GetValue<std::u16string>(*answer)) << '\n';
          }};
}

} // namespace

void AddLogCommands(CLI::App& app, Subcommands& subcommands) {
  subcommands.insert(subcommands.end(), {Select(app), Clear(app), Configure(app)});
}

} // namespace Host
