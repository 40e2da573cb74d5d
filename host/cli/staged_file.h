#pragma once

#include <csignal>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/common/non_copyable.h"

namespace Host {

// Files that are written beside their targets and take their places together, or else vanish. They hold logs, so
// only their owner may read them. Failures are thrown as Errors::OutputFailed.
class StagedFiles : Common::NonCopyable {
public:
  StagedFiles() = default;
  ~StagedFiles();

  // Stages the whole content for the target. Follows links; a target that exists must be a regular file. No
  // descriptor stays open, so any number of files can wait for the commit.
  void Add(const std::filesystem::path& target, std::string_view bytes);

  // Every target holds its new bytes. After a failure every target holds what it held before, and a target that
  // was not there is not there.
  void Commit();

private:
  struct Stage {
    std::filesystem::path target;
    std::string name; // Beside the target.
  };

  std::vector<Stage> stages_;
};

// With its parents, unless it exists. A failure is thrown as Errors::OutputFailed.
void CreateOutputDirectory(const std::filesystem::path& path);

} // namespace Host
