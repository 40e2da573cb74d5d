#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/common/unix/safe_close.h"

namespace Host {

// A file that is written beside its target and replaces it in one step, or else vanishes. It holds logs, so only
// its owner may read it. Failures are thrown as Errors::OutputFailed.
class StagedFile : Common::NonCopyable {
public:
  // Follows links. A target that exists must be a regular file.
  explicit StagedFile(const std::filesystem::path& target);
  ~StagedFile();

  void Write(std::string_view bytes);
  void Commit();

private:
  int CreateStage();
  [[noreturn]] void Fail(int errnum) const;

  const std::filesystem::path target_;
  std::string stage_; // Empty once committed.
  const Common::Descriptor file_;
};

} // namespace Host
