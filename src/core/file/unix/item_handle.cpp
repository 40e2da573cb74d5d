#include "core/file/unix/item_handle.h"

#include <fcntl.h>
#include <sys/stat.h>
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

int OpenHeldByHandle(int fd, const std::string& directory, int flags) {
  struct {
    file_handle head;
    unsigned char bytes[MAX_HANDLE_SZ];
  } handle{};
  handle.head.handle_bytes = MAX_HANDLE_SZ;
  int mountId = 0;
  if (name_to_handle_at(fd, "", &handle.head, &mountId, AT_EMPTY_PATH) != 0)
    return -1;
  const Common::Descriptor mount(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // A handle read by another file system could name any of its items, a device among them.
  struct statx anchor {};
  if (!mount.IsOpen() || statx(mount.Get(), "", AT_EMPTY_PATH, STATX_MNT_ID, &anchor) != 0 ||
      !(anchor.stx_mask & STATX_MNT_ID) || anchor.stx_mnt_id != static_cast<uint64_t>(mountId)) {
    errno = EXDEV;
    return -1;
  }
  return open_by_handle_at(mount.Get(), &handle.head, flags | O_NOCTTY | O_CLOEXEC);
}

bool NamesHeldItem(const std::string& path, int fd) {
  struct stat held {};
  return fstat(fd, &held) == 0 && NamesItem(path, held);
}

ItemHandle::ItemHandle(const std::string& path) : path_(path), item_(OpenItem(path, status_)) {}

int ItemHandle::ChangeMode(uint32_t mode) const {
  const long changed = syscall(Fchmodat2, item_.Get(), "", mode, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW);
  if (changed == 0)
    return 0;
  // A sandbox's filter may refuse a call that it does not know as if it were not allowed, so EPERM may lead on to
  // the descriptor's path, which reaches the held item too; never to the name, which another may have taken.
  const int refusal = errno;
  if (refusal != ENOSYS && refusal != EPERM && refusal != EINVAL)
    return -1;
  if (DescriptorPathsWork())
    return chmod(DescriptorPath(item_.Get()).c_str(), mode);
  if (refusal == EPERM) {
    errno = EPERM;
    return -1;
  }
  return ChangeDirectoryModeByName(mode);
}

// A directory is opened as nothing else, and opening one has no effect of its own. Any other item has no name
// that would surely reach it, nor an open that would surely do nothing: the system lacks the call that it needs.
int ItemHandle::ChangeDirectoryModeByName(uint32_t mode) const {
  if (!S_ISDIR(status_.st_mode)) {
    errno = ENOSYS;
    return -1;
  }
  const Common::Descriptor opened(open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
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
  // an open that has to break a lease waits for its holder. Without the path, or on a host that refuses it, a
  // regular file may be opened by its handle; else by name.
  int fd = DescriptorPathsWork() ? LinuxExOpen(DescriptorPath(item_.Get()).c_str(), flags | O_NOCTTY, 0) : -1;
  if (fd == -1)
    fd = OpenByHandle(flags);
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

// Only a regular file: opening a FIFO or a device can act, even when it is the very item.
int ItemHandle::OpenByHandle(int flags) const {
  if (!S_ISREG(status_.st_mode))
    return -1;
  const size_t slash = path_.rfind('/');
  return OpenHeldByHandle(item_.Get(),
                          slash == std::string::npos ? "."
                          : slash == 0               ? "/"
                                                     : path_.substr(0, slash),
                          flags);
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
