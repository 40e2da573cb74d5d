/*
 * Parses the command line, loads the module, runs one subcommand and turns the outcome into an
 * exit code. The subcommand builders register their syntax and return the functions to run; Chosen
 * picks the one that was parsed. Run applies the settings before it creates the agent, and reports
 * later failures while the agent still exists. Usage errors travel up to main, which gives them a
 * code of their own.
 */
#include <algorithm>
#include <filesystem>
#include <iostream>

#include <CLI/CLI.hpp>

#include "host/cli/argument_values.h"
#include "host/cli/collect_commands.h"
#include "host/cli/log_commands.h"
#include "host/cli/staged_file.h"
#include "host/cli/standard_output.h"
#include "host/runtime/error_text.h"
#include "host/runtime/settings.h"

namespace Host {
namespace {

// The order gives the values 0, 1 and 2 that the help text promises.
enum ExitCode { Succeeded, Failed, BadUsage };

struct Options {
  // The link leads to the running program, so /opt/a/loghost gives /opt/a/logaddons.so, whatever
  // the working directory is.
  std::string module = std::filesystem::read_symlink("/proc/self/exe").replace_filename("logaddons.so");
  std::string database = "loghost.db";
  std::vector<std::string> logFiles;
  bool trace = false;
};

void AddOptions(CLI::App& app, Options& options) {
  app.add_option("--module", options.module, "The module to load; by default logaddons.so beside this program")
      ->type_name("FILE");
  app.add_option("--db", options.database, "The log database, an SQLite file that is created when missing")
      ->type_name("FILE")
      ->capture_default_str();
  // Without this, a list option also takes the free words after it: in "configure --log-file a
  // level" it would swallow the text for configure.
  app.add_option("--log-file", options.logFiles, "One of the service's own log files; may be repeated")
      ->type_name("PATH")
      ->allow_extra_args(false);
  app.add_flag("--trace", options.trace, "Print trace records to standard error");
}

Subcommand Addons(CLI::App& app) {
  return {app.add_subcommand("addons", "List the add-ons' names in the order of hand-over"), false, [](Agent& agent) {
            for (const auto& addon : agent.Module().Addons())
              std::cout << addon->GetName() << '\n';
          }};
}

const Subcommand& Chosen(const Subcommands& subcommands) {
  const auto chosen = std::ranges::find_if(subcommands, [](const Subcommand& each) { return each.syntax->parsed(); });
  if (chosen == subcommands.end())
    throw UsageError("a command is required");
  return *chosen;
}

ExitCode Report(const Common::Error& failure) {
  std::cerr << DescribeError(failure) << '\n';
  return Failed;
}

ExitCode Run(const Options& options, const Subcommand& subcommand, bool openLogs) {
  SetLogFiles(options.logFiles);
  if (options.trace)
    SetTraceListener(
        [](const TraceRecord& record) { std::cerr << "trace " << record.level << ": " << record.text << '\n'; });

  // Before the module starts any thread. Outside the try block: an error of the module can be read only while the
  // module is loaded.
  const StagesRemovedOnTermination stagesRemoved;
  // Destroyed before the object above it, so stages are still removed on a signal while the agent
  // is taken down. A module that fails to load is reported by main.
  Agent agent(options.module);
  try {
    agent.Start(openLogs ? std::optional(options.database) : std::nullopt);
    subcommand.run(agent);
    // Inside the try block, so that a failure thrown here still changes the exit code.
    FlushStandardOutput();
    return Succeeded;
  } catch (const Common::Error& failure) {
    return Report(failure);
  } catch (const std::exception& exception) {
    return Report(MakeError(Errors::Unexpected, exception.what()));
  }
}

ExitCode Main(int argc, char** argv) {
  CLI::App app("Loads the logaddons module and drives it as a backup agent would.", "loghost");
  app.footer("Exits with 0 on success, 1 after a failure and 2 for a bad command line.\n"
             "'loghost COMMAND --help' tells more of a command.");
  app.require_subcommand(0, 1); // Chosen asks for one, so that a misspelt one is first reported as such.
  // Allows the general options after a subcommand, as in "select --db FILE". Subcommands inherit
  // this when they are created, so it must come before they are added.
  app.fallthrough();
  // The parser writes to these by reference, so they must live until parsing is done.
  Options options;
  AddOptions(app, options);
  Subcommands subcommands{Addons(app)};
  AddLogCommands(app, subcommands);
  AddCollectCommands(app, subcommands);
  // A request for help arrives as CLI::Success, which derives from ParseError, so its handler must
  // come first. A UsageError from an option's callback passes both handlers and reaches main.
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& request) {
    app.exit(request);
    FlushStandardOutput();
    return Succeeded;
  } catch (const CLI::ParseError& error) {
    throw UsageError(error.what());
  }
  const Subcommand& subcommand = Chosen(subcommands);
  // An explicit --db opens the database even for a subcommand that does not need it; plain
  // "addons" leaves the default file alone.
  return Run(options, subcommand, subcommand.needsLogs || app.count("--db") != 0);
}

} // namespace
} // namespace Host

// UsageError is a std::exception too, so its handler must precede the general one, or a bad
// command line would exit with 1 instead of 2.
int main(int argc, char** argv) {
  try {
    return Host::Main(argc, argv);
  } catch (const Host::UsageError& error) {
    std::cerr << "loghost: " << error.what() << "\nRun with --help for more information.\n";
    return Host::BadUsage;
  } catch (const Common::Error& failure) {
    return Host::Report(failure);
  } catch (const std::exception& exception) {
    return Host::Report(Host::MakeError(Host::Errors::Unexpected, exception.what()));
  }
}
