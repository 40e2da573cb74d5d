#pragma once

#include "host/cli/subcommand.h"

namespace Host {

// select, clear and configure.
void AddLogCommands(CLI::App& app, Subcommands& subcommands);

} // namespace Host
