#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/common/non_copyable.h"

namespace Host {

// A file that is written beside its target and replaces it in one step, or else vanishes. It holds logs, so only
// its owner may read it. Failures are thrown as Errors::OutputFailed.
class StagedFile : Common::NonCopyable {
public:
  // Follows links. A target that exists must be a regular file.
  explicit StagedFile(const std::filesystem::path& target);
  ~StagedFile();

  // Once, with the whole content. No descriptor stays open, so any number of files can wait for their commit.
  void Write(std::string_view bytes);
  void Commit();

private:
  std::filesystem::path target_;
  std::string stage_; // Empty unless there is one.
};

// With its parents, unless it exists. A failure is thrown as Errors::OutputFailed.
void CreateOutputDirectory(const std::filesystem::path& path);

} // namespace Host
