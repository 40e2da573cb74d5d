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

// While one exists, SIGTERM, SIGINT, SIGHUP and SIGQUIT end the process as they would, but only after every stage
// is removed and no commit is halfway. Made before any thread: the signals are blocked in every thread that is
// started afterwards, and taken by one of its own.
class StagesRemovedOnTermination : Common::NonCopyable {
public:
  StagesRemovedOnTermination();
  ~StagesRemovedOnTermination();

private:
  sigset_t signals_;
  int stop_ = 0; // One of them, which this object sends the watcher with a mark when it is to end.
  std::thread watcher_;
};

} // namespace Host
