#pragma once

#include <functional>
#include <vector>

#include "host/cli/agent.h"

namespace CLI {
class App;
}

namespace Host {

// One thing that loghost can do. Its options are read and judged during the parse, before anything is loaded.
struct Subcommand {
  const CLI::App* syntax; // Chosen when this was parsed.
  bool needsLogs;

  // Writes to standard output, and throws a failure as a Common::Error.
  std::function<void(Agent& agent)> run;
};

using Subcommands = std::vector<Subcommand>;

} // namespace Host
