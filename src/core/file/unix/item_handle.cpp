#include "core/file/unix/item_handle.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "ext/linux_support.h"

namespace {

// Closed again, with errno kept, when the status cannot be read.
int OpenItem(const std::string& path, struct stat& status) {
  const int fd = open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd == -1 || fstat(fd, &status) == 0)
    return fd;
  const int errnum = errno;
  Common::SafeClose(fd);
  errno = errnum;
  return -1;
}

} // namespace

// Without /proc, an item can be reopened only by its name, which must then turn out to be the same item.
bool DescriptorPathsWork() {
  static const bool work = access("/proc/thread-self/fd", X_OK) == 0;
  return work;
}

// The process's table, under /proc/self, is that of its main thread.
std::string DescriptorPath(int fd) { return "/proc/thread-self/fd/" + std::to_string(fd); }

ItemHandle::ItemHandle(const std::string& path) : path_(path), item_(OpenItem(path, status_)) {}

int ItemHandle::ChangeMode(uint32_t mode) const {
  // Without /proc, only a system that can change a mode without following a link can change it safely.
  return DescriptorPathsWork() ? chmod(DescriptorPath(item_.Get()).c_str(), mode)
                               : fchmodat(AT_FDCWD, path_.c_str(), mode, AT_SYMLINK_NOFOLLOW);
}

int ItemHandle::Reopen(int flags) const {
  if (!S_ISREG(status_.st_mode) && !S_ISDIR(status_.st_mode)) {
    errno = EINVAL;
    return -1;
  }
  // Opening a FIFO or a device by name could block or have effects of its own, so whatever has the name now is
  // opened without waiting and is checked before anything else is done with it.
  const int fd = DescriptorPathsWork()
                     ? LinuxExOpen(DescriptorPath(item_.Get()).c_str(), flags | O_NONBLOCK | O_NOCTTY, 0)
                     : LinuxExOpen(path_.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0);
  if (fd == -1)
    return -1;
  struct stat opened {};
  if (fstat(fd, &opened) != 0 || opened.st_dev != status_.st_dev || opened.st_ino != status_.st_ino) {
    LinuxExClose(fd);
    errno = ESTALE;
    return -1;
  }
  const int state = fcntl(fd, F_GETFL);
  if (state == -1 || fcntl(fd, F_SETFL, state & ~O_NONBLOCK) == -1) {
    const int errnum = errno;
    LinuxExClose(fd);
    errno = errnum;
    return -1;
  }
  return fd;
}
