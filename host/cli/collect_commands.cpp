/*
 * Offers log collection as four subcommands and delivers the answers. AddForm gives each form its
 * own Collection, which the option callbacks fill during parsing and Collect reads afterwards.
 * Collect makes the request while the service runs: plain answers are printed as they arrive, the
 * others are staged as files and committed together at the end.
 */
#include "host/cli/collect_commands.h"

#include <CLI/CLI.hpp>

#include "host/cli/argument_values.h"
#include "host/cli/staged_file.h"
#include "host/cli/standard_output.h"
#include "host/components/log_query.h"
#include "host/components/running_service.h"

namespace Host {
namespace {

// What the command line asked for. The plain form has no --out option, so there the path stays
// empty.
struct Collection {
  LogQuery query;
  std::string out;
};

// The callback holds a reference to the vector, so the vector must live until parsing is over. The
// name is copied because the parameter is gone by then.
template <typename T>
CLI::Option* AddList(CLI::App& syntax, const std::string& name, std::vector<T>& values, const std::string& help) {
  const auto read = [name, &values](const std::vector<std::string>& texts) {
    for (const std::string& text : texts)
      ReadArgument(name, text, values.emplace_back());
  };
  return syntax.add_option_function<std::vector<std::string>>(name, read, help);
}

// An option that is not given leaves the time empty, which differs from a given 0.
void AddTime(CLI::App& syntax, const std::string& name, std::optional<int64_t>& time, const std::string& help) {
  const auto read = [name, &time](const std::string& text) { ReadArgument(name, text, time.emplace()); };
  syntax.add_option_function<std::string>(name, read, help)->type_name("MS");
}

void AddRequest(CLI::App& syntax, LogQuery& query) {
  AddList(syntax, "--activity", query.activities, "The activities whose rows are wanted")
      ->type_name("GUID")
      ->required();
  AddList(syntax, "--severity", query.severities, "Only rows of these severities: 1, 2 or 4")->type_name("N");
  AddTime(syntax, "--from", query.from, "Only rows from this time on, in milliseconds since 1970");
  AddTime(syntax, "--to", query.to, "Only rows up to and including this time");
  syntax.add_flag("--recursive", query.recursive, "Take the GUIDs for workflows, and collect all their activities");
  syntax.add_flag("--full-line", query.fullLine, "Ask the log for full lines");
}

// Files take their places only when the whole request has succeeded.
void Collect(Agent& agent, const Collection& collection) {
  const LogForm form = collection.query.form;
  StagedFiles files;
  JsonText text; // Of one answer at a time.
  const auto onAnswer = [&](const Por::View::Unit& answer) {
    std::filesystem::path target = collection.out;
    // Printed during the request, so lines that are already out remain when a later answer fails.
    if (form == LogForm::Plain) {
      text.Clear();
      WriteJson(answer, text);
      PrintLine(text);
      return;
    }
    if (form == LogForm::Text) {
      CreateOutputDirectory(target);
      // The GUID in the name gives each activity a file of its own; the other file forms write to
      // the --out path itself.
      target /= ActivityOf(answer).ToString() + ".txt";
    }
    files.Add(target, FileContentOf(answer));
  };

  const RunningService service(agent.Module(), agent.Components());
  // A failure throws before the commit, and the destructor of the staged files then removes them.
  Common::ThrowIfFailed(agent.Components().PostOffices().Request(MakeViewSpec(collection.query), onAnswer));
  files.Commit();
}

Subcommand AddForm(CLI::App& collect, LogForm form, const std::string& name, const std::string& help) {
  const auto collection = std::make_shared<Collection>();
  collection->query.form = form;
  CLI::App* syntax = collect.add_subcommand(name, help);
  // The service's log files are not chosen by rows, so this form alone has no --activity and no
  // other row options.
  if (form != LogForm::ServiceLogs)
    AddRequest(*syntax, collection->query);
  if (form != LogForm::Plain)
    syntax->add_option("--out", collection->out, "Where the answer goes")
        ->type_name(form == LogForm::Text ? "DIR" : "FILE")
        ->required();
  // The function shares ownership of the collection, which keeps the callbacks' references valid.
  // The flag tells that service-logs does not need the log database.
  return {syntax, form != LogForm::ServiceLogs, [collection](Agent& agent) { Collect(agent, *collection); }};
}

} // namespace

void AddCollectCommands(CLI::App& app, Subcommands& subcommands) {
  CLI::App& collect = *app.add_subcommand("collect", "Collect logs as objects, as text or as a ZIP archive");
  // The parser accepts a bare collect, but it is not in the subcommand list, so Chosen then
  // reports that a command is required.
  collect.require_subcommand(0, 1);
  subcommands.insert(
      subcommands.end(),
      {AddForm(collect, LogForm::Plain, "plain", "Print each activity's log as one line of JSON"),
       AddForm(collect, LogForm::Text, "text", "Write each activity's messages to DIR/<GUID>.txt, in UTF-16LE"),
       AddForm(collect, LogForm::Zip, "zip", "Write an archive with the messages of all the activities"),
       AddForm(collect, LogForm::ServiceLogs, "service-logs", "Write an archive of the files named by --log-file")});
}

} // namespace Host
