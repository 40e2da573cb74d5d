#include "host/cli/staged_file.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "host/components/errors.h"

namespace Host {

StagedFile::StagedFile(const std::filesystem::path& target)
    : target_(std::filesystem::weakly_canonical(target)), stage_(target_.parent_path() / ".loghost-XXXXXX"),
      file_(CreateStage()) {}

StagedFile::~StagedFile() {
  if (!stage_.empty())
    unlink(stage_.c_str());
}

int StagedFile::CreateStage() {
  if (exists(target_) && !is_regular_file(target_))
    throw MakeError(Errors::OutputFailed, "'" + target_.string() + "' is not a regular file.");
  // A file-size limit is to fail the write, not to end the program with the stage left behind.
  std::signal(SIGXFSZ, SIG_IGN);
  const int fd = mkstemp(stage_.data());
  if (fd == -1)
    Fail(errno);
  return fd;
}

void StagedFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(file_.Get(), bytes.data(), bytes.size());
    if (written <= 0)
      Fail(written == 0 ? ENOSPC : errno);
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  if (fsync(file_.Get()) != 0)
    Fail(errno);
}

void StagedFile::Commit() {
  if (std::rename(stage_.c_str(), target_.c_str()) != 0)
    Fail(errno);
  stage_.clear();
}

void StagedFile::Fail(int errnum) const {
  throw MakeError(Errors::OutputFailed, "'" + target_.string() + "' could not be written.").AddPosixError(errnum);
}

} // namespace Host
