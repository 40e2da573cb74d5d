#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temporary_directory.h"

namespace Testing {

// The directories in which this process is building archives, or has left one behind.
inline std::vector<std::filesystem::path> TemporaryArchives() {
  std::vector<std::filesystem::path> directories;
  for (const std::string& name : ListDirectory("/tmp")) {
    if (name.starts_with("logaddons-" + std::to_string(getpid()) + "-"))
      directories.push_back("/tmp/" + name);
  }
  return directories;
}

} // namespace Testing
