#include "core/file/unix/item_handle.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "ext/linux_support.h"

namespace {

// The kernel's chmod of the item that a descriptor holds, from Linux 6.6 on; the C library may not offer it yet.
constexpr long Fchmodat2 = 452;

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

bool NamesItem(const std::string& path, const struct stat& item) {
  const int errnum = errno;
  struct stat named {};
  const bool names = lstat(path.c_str(), &named) == 0 && IsSameItem(named, item);
  errno = errnum;
  return names;
}

// Closes `fd`, and leaves errno at the failure's value.
int CloseForError(int fd, int errnum) {
  LinuxExClose(fd);
  errno = errnum;
  return -1;
}

} // namespace

bool IsSameItem(const struct stat& left, const struct stat& right) {
  return left.st_dev == right.st_dev && left.st_ino == right.st_ino;
}

// Not kept: /proc may be mounted, or hidden, while the host runs.
bool DescriptorPathsWork() { return access("/proc/thread-self/fd", X_OK) == 0; }

// The process's table, under /proc/self, is that of its main thread.
std::string DescriptorPath(int fd) { return "/proc/thread-self/fd/" + std::to_string(fd); }

bool HostOpensDescriptorPath(int fd) {
  const int reached = LinuxExOpen(DescriptorPath(fd).c_str(), O_PATH | O_CLOEXEC, 0);
  if (reached != -1)
    LinuxExClose(reached);
  return reached != -1;
}

bool NamesHeldItem(const std::string& path, int fd) {
  struct stat held {};
  return fstat(fd, &held) == 0 && NamesItem(path, held);
}

ItemHandle::ItemHandle(const std::string& path) : path_(path), item_(OpenItem(path, status_)) {}

int ItemHandle::ChangeMode(uint32_t mode) const {
  // A sandbox's filter may refuse a call that it does not know as if it were not allowed; the next way then tells.
  const long changed = syscall(Fchmodat2, item_.Get(), "", mode, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW);
  if (changed == 0 || (errno != ENOSYS && errno != EPERM && errno != EINVAL))
    return static_cast<int>(changed);
  return DescriptorPathsWork() ? chmod(DescriptorPath(item_.Get()).c_str(), mode) : ChangeModeByName(mode);
}

// Through a descriptor that the name gives without following a link, where opening has no effect of its own: a
// directory, a regular file, a FIFO opened for reading without waiting. Any other item only by its name.
int ItemHandle::ChangeModeByName(uint32_t mode) const {
  const mode_t type = status_.st_mode & S_IFMT;
  if (type != S_IFDIR && type != S_IFREG && type != S_IFIFO) {
    if (!IsNamedBy(path_)) {
      errno = ESTALE;
      return -1;
    }
    return chmod(path_.c_str(), mode);
  }
  const int kind = type == S_IFDIR ? O_DIRECTORY : O_NONBLOCK | O_NOCTTY;
  const Common::Descriptor opened(open(path_.c_str(), O_RDONLY | kind | O_NOFOLLOW | O_CLOEXEC));
  if (!opened.IsOpen())
    return -1;
  if (!Holds(opened.Get())) {
    errno = ESTALE;
    return -1;
  }
  return fchmod(opened.Get(), mode);
}

int ItemHandle::ChangeOwner(uint32_t uid, uint32_t gid) const {
  return fchownat(item_.Get(), "", uid, gid, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW);
}

int ItemHandle::ChangeTimes(const std::array<timespec, 2>& times) const {
  if (utimensat(item_.Get(), "", times.data(), AT_EMPTY_PATH) == 0)
    return 0;
  // A kernel that refuses an empty path here can still be led to the item through the descriptor's path.
  if (errno != EINVAL || !DescriptorPathsWork())
    return -1;
  return utimensat(AT_FDCWD, DescriptorPath(item_.Get()).c_str(), times.data(), 0);
}

int ItemHandle::Reopen(int flags) const {
  if (!S_ISREG(status_.st_mode) && !S_ISDIR(status_.st_mode)) {
    errno = EINVAL;
    return -1;
  }
  // Known to be a regular file or a directory, the item is opened as any reader or writer would open it, so that
  // an open that has to break a lease waits for its holder. A host that refuses the path has it opened by name.
  int fd = DescriptorPathsWork() ? LinuxExOpen(DescriptorPath(item_.Get()).c_str(), flags | O_NOCTTY, 0) : -1;
  const bool byName = fd == -1;
  if (byName)
    fd = OpenByName(flags);
  if (fd == -1)
    return -1;
  if (!Holds(fd))
    return CloseForError(fd, ESTALE);
  const int state = byName ? fcntl(fd, F_GETFL) : 0;
  if (state == -1 || (byName && fcntl(fd, F_SETFL, state & ~O_NONBLOCK) == -1))
    return CloseForError(fd, errno);
  return fd;
}

// The name must still name this item. Whatever is swapped in after that is opened without following a link and,
// for a regular file, without waiting; a directory is opened as nothing else, so that nothing else is opened at all.
int ItemHandle::OpenByName(int flags) const {
  if (!IsNamedBy(path_)) {
    errno = ESTALE;
    return -1;
  }
  const int kind = S_ISDIR(status_.st_mode) ? O_DIRECTORY : O_NONBLOCK;
  return LinuxExOpen(path_.c_str(), flags | kind | O_NOFOLLOW | O_NOCTTY, 0);
}

bool ItemHandle::IsNamedBy(const std::string& path) const { return NamesItem(path, status_); }

bool ItemHandle::Holds(int fd) const {
  struct stat opened {};
  return fstat(fd, &opened) == 0 && IsSameItem(opened, status_);
}
