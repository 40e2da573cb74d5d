#pragma once

#include "host/cli/subcommand.h"

namespace Host {

// collect plain, text, zip and service-logs.
void AddCollectCommands(CLI::App& app, Subcommands& subcommands);

} // namespace Host
