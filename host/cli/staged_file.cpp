#include "host/cli/staged_file.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <utility>

#include "core/common/unix/safe_close.h"
#include "host/components/errors.h"

namespace Host {
namespace {

[[noreturn]] void Fail(const std::filesystem::path& path, int errnum) {
  throw MakeError(Errors::OutputFailed, "'" + path.string() + "' could not be written.").AddPosixError(errnum);
}

} // namespace

StagedFile::StagedFile(const std::filesystem::path& target) {
  std::error_code failure;
  target_ = weakly_canonical(target, failure);
  if (failure)
    Fail(target, failure.value());
  if (exists(target_, failure) && !is_regular_file(target_, failure))
    throw MakeError(Errors::OutputFailed, "'" + target_.string() + "' is not a regular file.");
}

StagedFile::~StagedFile() {
  if (!stage_.empty())
    unlink(stage_.c_str());
}

void StagedFile::Write(std::string_view bytes) {
  // A file-size limit is to fail the write, not to end the program with the stage left behind.
  std::signal(SIGXFSZ, SIG_IGN);
  std::string name = target_.parent_path() / ".loghost-XXXXXX";
  const Common::Descriptor file(mkstemp(name.data()));
  if (!file.IsOpen())
    Fail(target_, errno);
  stage_ = std::move(name);

  while (!bytes.empty()) {
    const ssize_t written = write(file.Get(), bytes.data(), bytes.size());
    if (written <= 0)
      Fail(target_, written == 0 ? ENOSPC : errno);
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  if (fsync(file.Get()) != 0)
    Fail(target_, errno);
}

void StagedFile::Commit() {
  if (std::rename(stage_.c_str(), target_.c_str()) != 0)
    Fail(target_, errno);
  stage_.clear();
}

void CreateOutputDirectory(const std::filesystem::path& path) {
  std::error_code failure;
  create_directories(path, failure);
  if (failure)
    Fail(path, failure.value());
}

} // namespace Host
