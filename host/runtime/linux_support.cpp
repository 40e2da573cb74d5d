#include "ext/linux_support.h"

#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "host/runtime/settings.h"

namespace {

std::mutex RefusalMutex;
std::string RefusedPrefix;

bool IsRefused(std::string_view path) {
  const std::scoped_lock lock(RefusalMutex);
  return !RefusedPrefix.empty() && path.starts_with(RefusedPrefix);
}

} // namespace

void Host::RefuseOpeningUnder(std::string prefix) {
  const std::scoped_lock lock(RefusalMutex);
  RefusedPrefix = std::move(prefix);
}

// Close-on-exec from the start, so that no program that another thread starts inherits the file.
int LinuxExOpen(const char* path, int flags, int mode) {
  if (IsRefused(path)) {
    errno = EACCES;
    return -1;
  }
  return open(path, flags | O_CLOEXEC, mode);
}

// Closing alone is not enough: a child that another thread has just forked shares the open file, and would keep
// its locks until it executes its program.
int LinuxExClose(int fd) {
  struct flock everything {};
  everything.l_type = F_UNLCK;
  fcntl(fd, F_OFD_SETLK, &everything);
  return close(fd);
}

// Locks belong to the open file, so two holders in one process conflict as two processes do.
int LinuxExRangeLock(int fd, int command, struct flock* lock) {
  return fcntl(fd, command == F_SETLKW ? F_OFD_SETLKW : F_OFD_SETLK, lock);
}
