#include <filesystem>
#include <iostream>

#include <CLI/CLI.hpp>

#include "host/components/loaded_module.h"

int main(int argc, char** argv) try {
  CLI::App app("Loads the logaddons module and drives it as a backup agent would.", "loghost");
  std::string module = std::filesystem::read_symlink("/proc/self/exe").replace_filename("logaddons.so");
  app.add_option("--module", module, "The module to load");
  app.add_subcommand("addons", "List the add-ons' names in the order of hand-over");
  app.require_subcommand(1);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error) == 0 ? 0 : 2;
  }

  const Host::LoadedModule loaded(module);
  for (const auto& addon : loaded.Addons())
    std::cout << addon->GetName() << '\n';
  return 0;
} catch (const std::exception& error) {
  std::cerr << "loghost: " << error.what() << '\n';
  return 1;
}
