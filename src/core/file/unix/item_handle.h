#pragma once

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <string>

#include "core/common/unix/safe_close.h"

// A path that leads to the very item that `fd` holds, for the calls that only take paths. It is looked up in the
// calling thread's own descriptor table, which a host thread may have apart from the process's. A link is reached
// as the link, not as what it points to.
std::string DescriptorPath(int fd);

// Whether such paths work: they need /proc.
bool DescriptorPathsWork();

// Whether the host's library opens the descriptor path of `fd`: a sandbox may refuse every path under /proc.
bool HostOpensDescriptorPath(int fd);

// Opens the item that `fd` holds by the handle that its file system gives it, which no rename can turn, read through
// `directory`, which must lie on the same mount (EXDEV otherwise). Only a caller that may read any directory may
// open so (EPERM otherwise), and not every file system gives handles. -1 with errno set when that fails.
int OpenHeldByHandle(int fd, const std::string& directory, int flags);

// Whether two statuses are those of one item.
bool IsSameItem(const struct stat& left, const struct stat& right);

// Whether `path` names, without following a link, the item that `fd` holds. Keeps errno.
bool NamesHeldItem(const std::string& path, int fd);

// An item held by a descriptor that was opened for its path alone (O_PATH), without following a link in the last
// name. Whatever is renamed or swapped in under that name later, the descriptor stays on this one item, so what is
// decided from its status holds for whatever is then done through it. Holding it opens nothing for data: a FIFO
// does not block, and a device sees nothing.
class ItemHandle : Common::NonCopyable {
public:
  // Leaves errno set, and the handle closed, when the item cannot be reached.
  explicit ItemHandle(const std::string& path);

  bool IsOpen() const noexcept { return item_.IsOpen(); }
  int Descriptor() const noexcept { return item_.Get(); }
  const struct stat& Status() const noexcept { return status_; }

  // chmod of this very item, which must not be a symbolic link; -1 with errno set when that fails. It goes through
  // the descriptor, or through the descriptor's path; never through a name that another may have taken. Where
  // neither way is open (no fchmodat2 and no /proc), a directory is reached by a name that can open nothing else,
  // and any other item is refused with ENOSYS, the call that it needs; where fchmodat2 refused with EPERM, that is
  // the answer.
  int ChangeMode(uint32_t mode) const;

  // lchown of this very item.
  int ChangeOwner(uint32_t uid, uint32_t gid) const;

  // utimensat of this very item, which must not be a symbolic link: access, then modification time. -1 with errno
  // set when the system can set them through no path that is sure to reach this item.
  int ChangeTimes(const std::array<timespec, 2>& times) const;

  // Opens this item, which must be a regular file or a directory, through the host's library, or for a regular file
  // by its handle (where the caller may read any directory). Only where neither works is it opened by its name,
  // checked just before; a FIFO or device that is swapped in at that moment may then be opened, without waiting,
  // and is refused at once. `flags` are those of open; the descriptor is blocking. -1 with errno set when that
  // fails, or when what was opened is another item.
  int Reopen(int flags) const;

private:
  int ChangeDirectoryModeByName(uint32_t mode) const;
  int OpenByHandle(int flags) const;
  int OpenByName(int flags) const;
  bool IsNamedBy(const std::string& path) const;
  bool Holds(int fd) const;

  std::string path_;
  struct stat status_ {}; // Filled before the descriptor is kept.
  Common::Descriptor item_;
};
