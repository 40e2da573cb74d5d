/*
 * Turns names, iterators and identifiers into native paths and opens what they lead to. The
 * GetPath overloads first drop the held error, then join the name to nativePath_; an empty path is
 * the sign of a name that cannot be used, and CheckPath turns it into an error. Files pass through
 * OpenFileWith, which owns the order of opening, locking and emptying. Directories become new
 * posix_dir objects without a system call, and single items are described by a self_iterator.
 * Objects are returned as raw pointers that the caller owns, with null and a stored error on
 * failure.
 */
#include "core/file/unix/posix_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "core/common/unix/normalize_path.h"
#include "core/common/unix/safe_close.h"
#include "core/file/out_of_memory.h"
#include "core/file/unix/identifier.h"
#include "core/file/unix/item_handle.h"
#include "core/file/unix/name_conversion.h"
#include "core/file/unix/posix_error.h"
#include "core/file/unix/posix_iterators.h"
#include "ext/linux_support.h"

using namespace FileSystem;

namespace {

constexpr Common::SourceFile Source{"core/file/unix/posix_dir"};

constexpr uint32_t DefaultFileMode = 0644;

// Otherwise a write past the file-size limit would end the host's process.
void IgnoreFileSizeSignal() { [[maybe_unused]] static const auto previous = std::signal(SIGXFSZ, SIG_IGN); }

// `directory` is taken by value because NormalizePath works on it in place; the caller's path is
// left alone.
std::string Joined(std::string directory, const char* nativeName) {
  Common::NormalizePath(directory, nativeName);
  return directory;
}

// Null for a directory that this file system does not have.
const char* GetSpecialPath(SpecialDir id) {
  switch (id) {
  case SpecialDir::SystemData:
    return "/var/lib";
  case SpecialDir::Home:
  case SpecialDir::UserData: {
    // An unset HOME gives the empty string and not null, so that OpenSpecialDir can tell a
    // directory that is not set up from one that does not exist here.
    const char* home = std::getenv("HOME");
    return home ? home : "";
  }
  case SpecialDir::Temporary:
    return "/tmp";
  case SpecialDir::Logs:
    return "/var/log";
  default:
    return nullptr;
  }
}

// Makes the file of a descriptor that `open` gives for `flags`, and holds its lock before it is emptied. The
// directory keeps the error when there is none.
template <typename Open>
posix_file* OpenFileWith(const file_object& dir, const std::string& path, int flags, LockMode lockMode, LineTag tag,
                         Open open) {
  const auto fail = [&](Common::Error error) {
    dir.ReplaceError(std::move(error));
    return nullptr;
  };

  const bool locked = lockMode == LockMode::WholeFile;
  const bool writing = (flags & O_ACCMODE) != O_RDONLY;
  if (writing)
    IgnoreFileSizeSignal();

  // With O_TRUNC the kernel would empty the file during open, before the lock is known to be free.
  // So it is held back here and made up for by Truncate below.
  const int fd = open(locked ? flags & ~O_TRUNC : flags);
  if (fd == -1)
    return fail(MakePosixError(Errors::OpenFailed, tag, path.c_str()));
  // A program started by the host must not inherit the descriptor, which would keep the file open
  // there. The error is made before `unusable` is destroyed, while errno is still that of fcntl.
  if (fcntl(fd, F_SETFD, FD_CLOEXEC) == -1) {
    const Common::Descriptor unusable(fd);
    return fail(MakePosixError(Errors::OpenFailed, tag, path.c_str()));
  }
  // Until this object exists nothing else owns the descriptor, hence the close by hand when there
  // is no memory. Afterwards it belongs to `file`, and the returns below need no cleanup of their
  // own.
  std::unique_ptr<posix_file> file(new (std::nothrow) posix_file(fd, lockMode));
  if (!file) {
    LinuxExClose(fd);
    return fail(MakeError(Errors::OutOfMemory, tag));
  }

  if (locked) {
    // Readers share the lock, and a file opened with O_WRONLY or O_RDWR asks for it alone. A
    // refusal is reported as AccessDenied, with the reason kept as its cause.
    const Common::Error refusal = DoLockFileHandle(fd, writing ? RangeLock::Exclusive : RangeLock::Shared, false, 0, 0);
    if (refusal.Failed())
      return fail(MakeError(Errors::AccessDenied, tag).SetCause(refusal));
    if (flags & O_TRUNC)
      file->Truncate(0);
    if (file->Failed())
      return fail(MakePosixError(Errors::OpenFailed, tag, path.c_str()).SetCause(file->TakeLastError()));
  }
  return file.release();
}

} // namespace

ri_file* posix_dir::OpenFile(const char16_t* name, LockMode lockMode) {
  // The mode is 0 in all nine overloads because none passes O_CREAT, and open ignores it then.
  return Open(GetPath(name), O_RDONLY, lockMode, 0);
}

ri_file* posix_dir::OpenFile(const i_dir::iterator* item, LockMode lockMode) {
  // The overloads that take an iterator go through OpenItem, so that an item with a handle is
  // opened by that handle and not by its name.
  return OpenItem(item, O_RDONLY, lockMode);
}

ri_file* posix_dir::OpenFile(const file_identifier* id, LockMode lockMode) {
  return Open(GetPath(id), O_RDONLY, lockMode, 0);
}

ro_file* posix_dir::OpenFile(const char16_t* name, LockMode lockMode, ForWriting) {
  return Open(GetPath(name), O_WRONLY, lockMode, 0);
}

ro_file* posix_dir::OpenFile(const i_dir::iterator* item, LockMode lockMode, ForWriting) {
  return OpenItem(item, O_WRONLY, lockMode);
}

ro_file* posix_dir::OpenFile(const file_identifier* id, LockMode lockMode, ForWriting) {
  return Open(GetPath(id), O_WRONLY, lockMode, 0);
}

rio_file* posix_dir::OpenFile(const char16_t* name, LockMode lockMode, ForUpdate) {
  return Open(GetPath(name), O_RDWR, lockMode, 0);
}

rio_file* posix_dir::OpenFile(const i_dir::iterator* item, LockMode lockMode, ForUpdate) {
  return OpenItem(item, O_RDWR, lockMode);
}

rio_file* posix_dir::OpenFile(const file_identifier* id, LockMode lockMode, ForUpdate) {
  return Open(GetPath(id), O_RDWR, lockMode, 0);
}

// Tries to make a new file, and turns to Replace only when the name is taken. A file that is
// replaced keeps its permissions, as `access` is used for a new one alone. When Replace declines
// an item without an error of its own, AlreadyExists is what the caller sees.
rio_file* posix_dir::Create(const char16_t* name, LockMode lockMode, const AccessRights* access) {
  const std::string path = GetPath(name);
  // A new file is made only where nothing has the name, so that no link is followed and nothing else is opened.
  posix_file* file =
      Open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, lockMode, access ? access->mode : DefaultFileMode);
  if (!file && LastError().Code() == Errors::AlreadyExists)
    file = Replace(path, lockMode);
  // Open and Replace speak of opening; the caller asked for a file to be created. A null name
  // arrives here as OpenFailed too, from CheckPath.
  if (LastError().Code() == Errors::OpenFailed)
    ReplaceError(MakeError(Errors::CreateFailed, Source.Tag("Create", 612)).SetCause(LastError()));
  return file;
}

rio_dir* posix_dir::OpenDir(const char16_t* name) { return OpenPath(GetPath(name)); }
rio_dir* posix_dir::OpenDir(const i_dir::iterator* item) { return OpenPath(GetPath(item)); }
rio_dir* posix_dir::OpenDir(const file_identifier* id) { return OpenPath(GetPath(id)); }

// Opens the directory part and moves `*path` on to the last name, within the caller's own string.
// "a/b/c" opens "a/b/" and leaves "c"; "c" alone opens this directory and stays as it is; "a/"
// leaves the empty name. On failure `*path` is unchanged. Neither pointer may be null.
rio_dir* posix_dir::OpenParentDir(const char16_t** path) {
  const size_t slash = std::u16string_view(*path).rfind(u'/');
  if (slash == std::u16string_view::npos)
    return OpenDir(u".");

  ReplaceError({});
  // The slash stays in the part that is opened: without it "/x" would give the empty name, which
  // means this directory and not the root.
  rio_dir* parent = CatchOutOfMemory(*this, Source.Tag("OpenParentDir", 664),
                                     [&] { return OpenDir(std::u16string(*path, slash + 1).c_str()); });
  if (parent)
    *path += slash + 1;
  return parent;
}

rio_dir* posix_dir::OpenSpecialDir(SpecialDir id) {
  const LineTag tag = Source.Tag("OpenSpecialDir", 698);
  const char* path = GetSpecialPath(id);
  // A path is used only if it is absolute. An empty or relative HOME ends in OpenFailed, an id
  // without a path in NotSupported.
  if (path && path[0] == '/')
    return CatchOutOfMemory(*this, tag, [&] { return new posix_dir(Joined("/", path)); });
  ReplaceError(MakeError(path ? Errors::OpenFailed : Errors::NotSupported, tag));
  return nullptr;
}

i_dir::iterator* posix_dir::GetIterator() {
  const LineTag tag = Source.Tag("GetIterator", 731);
  ReplaceError({});
  DirStream stream(opendir(nativePath_.c_str()));
  if (!stream) {
    StoreError(MakePosixError(Errors::OpenFailed, tag, nativePath_.c_str()));
    return nullptr;
  }
  i_dir::iterator* listing =
      CatchOutOfMemory(*this, tag, [&] { return CreateIterator(nativePath_.c_str(), std::move(stream)); });
  // CreateIterator may also answer null instead of throwing, and the caller must find an error
  // then as well.
  if (!listing)
    StoreError(MakeError(Errors::OutOfMemory, tag));
  return listing;
}

i_dir::iterator* posix_dir::GetIterator(const char16_t* name) {
  return Describe(GetPath(name), Source.Tag("GetIterator", 752));
}

i_dir::iterator* posix_dir::GetIterator(const file_identifier* id) {
  const LineTag tag = Source.Tag("GetIterator", 774);
  ReplaceError({});
  const char* name = the_identifier::NativeNameOf(id);
  // An identifier without a name passes the empty path, which Describe refuses. Otherwise the name
  // is appended as it is: "/srv" and "a" give "/srv/a", and the root gives "/a" without a second
  // slash.
  return Describe(name ? CatchOutOfMemory(*this, tag, [&] { return WithTrailingSlash(nativePath_) + name; }) : "", tag);
}

i_dir::iterator* posix_dir::GetSelfIterator() {
  ReplaceError({});
  return Describe(nativePath_, Source.Tag("GetSelfIterator", 797));
}

const char16_t* posix_dir::GetDirPath() const {
  return CatchOutOfMemory(*this, Source.Tag("GetDirPath", 812), [&] {
    // Converted on the first call and kept. A filled dirPath_ is not assigned again here, so the
    // pointer handed out stays valid for later calls.
    if (dirPath_.empty())
      dirPath_ = FromNativeName(WithTrailingSlash(nativePath_).c_str());
    return dirPath_.c_str();
  });
}

// Compares the paths as text and touches no disk, so two paths that meet through a link count as
// Unrelated. So does an `other` that lies above this directory, is null or is of another kind.
DirLocation posix_dir::CompareLocation(const i_dir* other) const {
  const auto* local = dynamic_cast<const posix_dir*>(other);
  if (!local || !local->nativePath_.starts_with(nativePath_))
    return DirLocation::Unrelated;
  if (local->nativePath_.size() == nativePath_.size())
    return DirLocation::Same;
  // A common beginning is not enough. For "/srv/a", "/srv/a/b" has a slash at index 6 and is
  // Below, while "/srv/ab" has a 'b' there and is Unrelated. The root ends in the separator
  // itself.
  const bool atSeparator = nativePath_.ends_with('/') || local->nativePath_[nativePath_.size()] == '/';
  return atSeparator ? DirLocation::Below : DirLocation::Unrelated;
}

int32_t posix_dir::CompareIdentifiers(const file_identifier* left, const file_identifier* right) const {
  const char* leftName = the_identifier::NativeNameOf(left);
  const char* rightName = the_identifier::NativeNameOf(right);
  // Names are ordered by their bytes. An identifier without a name comes before any that has one,
  // and two without are equal, which keeps the order usable for sorting.
  if (leftName && rightName)
    return std::strcmp(leftName, rightName);
  return leftName ? 1 : rightName ? -1 : 0;
}

void posix_dir::GetDriveSize(uint64_t* total, uint64_t* free, uint64_t* available) {
  const LineTag tag = Source.Tag("GetDriveSize", 868);
  *total = *free = *available = 0;
  struct statfs status;
  if (statfs(nativePath_.c_str(), &status) != 0)
    return ReplaceError(MakePosixError(Errors::ReadFailed, tag, nativePath_.c_str()));
  // statfs succeeded, so errno says nothing about this case and the error is made without it.
  if (status.f_bsize == 0)
    return ReplaceError(
        PathErrorKind.Make(Errors::ReadFailed, MessageOf(Errors::ReadFailed), tag, nativePath_.c_str()));

  // Widened first, so that the products are 64-bit even where the fields are narrower: 1000 blocks
  // of 4096 bytes are 4096000. `free` includes the blocks reserved for privileged users,
  // `available` does not.
  const auto blockSize = static_cast<uint64_t>(status.f_bsize);
  *total = status.f_blocks * blockSize;
  *free = status.f_bfree * blockSize;
  *available = status.f_bavail * blockSize;
  ReplaceError({});
}

posix_file* posix_dir::Open(const std::string& path, int flags, LockMode lockMode, uint32_t mode) {
  const LineTag tag = Source.Tag("Open", 487);
  if (!CheckPath(path, Errors::OpenFailed, tag))
    return nullptr;
  return OpenFileWith(*this, path, flags, lockMode, tag,
                      [&](int openFlags) { return LinuxExOpen(path.c_str(), openFlags, static_cast<int>(mode)); });
}

// GetPath comes first in either case, as it drops the old error and gives the path that error
// texts show. A null or failed item yields the empty path, which Open then refuses.
posix_file* posix_dir::OpenItem(const i_dir::iterator* item, int flags, LockMode lockMode) {
  const std::string path = GetPath(item);
  const auto* described = dynamic_cast<const self_iterator*>(item);
  if (!described || described->Failed())
    return Open(path, flags, lockMode, 0);
  // Only GetPath can have failed here, as it cleared whatever was held before.
  if (Failed())
    return nullptr;
  return OpenFileWith(*this, path, flags, lockMode, Source.Tag("OpenItem", 496),
                      [&](int openFlags) { return described->Handle().Reopen(openFlags); });
}

posix_file* posix_dir::Replace(const std::string& path, LockMode lockMode) {
  const LineTag tag = Source.Tag("Replace", 505);
  const ItemHandle existing(path);
  if (!existing.IsOpen() || S_ISDIR(existing.Status().st_mode)) {
    // The status check sets no errno, so it is set by hand for MakePosixError. If the item could
    // not be opened, errno is left as it was.
    if (existing.IsOpen())
      errno = EISDIR;
    ReplaceError(MakePosixError(Errors::OpenFailed, tag, path.c_str()));
    return nullptr;
  }
  // A link, a FIFO or a device that has the name is left as it is, and the name stays taken.
  if (!S_ISREG(existing.Status().st_mode))
    return nullptr;
  // Drops the AlreadyExists of Create's first attempt; otherwise a successful replacement would
  // still carry an error.
  ReplaceError({});
  // Reopened through the handle whose type was checked, so a file that takes over the name
  // meanwhile is not emptied.
  return OpenFileWith(*this, path, O_RDWR | O_TRUNC, lockMode, tag,
                      [&](int openFlags) { return existing.Reopen(openFlags); });
}

posix_dir::iterator* posix_dir::CreateIterator(const char* path, DirStream stream) {
  return new iterator(path, std::move(stream));
}

posix_dir::self_iterator* posix_dir::CreateSelfIterator(const char* path) { return new self_iterator(path); }

std::string posix_dir::GetPath(const char16_t* name) {
  ReplaceError({});
  // Null and "" differ: null gives the empty path and is refused later, while "" is joined and
  // means the directory itself.
  if (!name)
    return {};
  return CatchOutOfMemory(*this, Source.Tag("GetPath", 402), [&] {
    // Joined to the directory, the nothing that is left of such a name would mean the directory itself.
    const std::string nativeName = ToNativeName(name);
    return nativeName.empty() && name[0] != 0 ? "" : Joined(nativePath_, nativeName.c_str());
  });
}

std::string posix_dir::GetPath(const i_dir::iterator* item) {
  const auto* local = dynamic_cast<const stat_iterator*>(item);
  // An iterator of another implementation, or one that has failed, has no usable name and counts
  // as null.
  return GetEntryPath(local && !local->Failed() ? local->GetNativeName() : nullptr);
}

std::string posix_dir::GetPath(const file_identifier* id) { return GetEntryPath(the_identifier::NativeNameOf(id)); }

std::string posix_dir::GetEntryPath(const char* nativeName) {
  const LineTag tag = Source.Tag("GetPath", 423);
  ReplaceError({});
  if (nativeName)
    return CatchOutOfMemory(*this, tag, [&] { return Joined(nativePath_, nativeName); });
  StoreError(MakeError(Errors::OpenFailed, tag));
  return {};
}

bool posix_dir::CheckPath(const std::string& path, uint32_t code, LineTag tag) {
  // Each operation passes its own code, so the same bad name reads as RemoveFailed in Remove and
  // as RenameFailed in Rename. The answer is about the path alone, not about errors held already.
  if (path.empty())
    StoreError(MakeError(code, tag));
  return !path.empty();
}

posix_dir* posix_dir::OpenPath(std::string path) {
  const LineTag tag = Source.Tag("OpenDir", 633);
  if (!CheckPath(path, Errors::OpenFailed, tag))
    return nullptr;
  return CatchOutOfMemory(*this, tag, [&] { return new posix_dir(std::move(path)); });
}

i_dir::iterator* posix_dir::Describe(const std::string& path, LineTag tag) {
  if (!CheckPath(path, Errors::OpenFailed, tag))
    return nullptr;
  std::unique_ptr<self_iterator> item(CatchOutOfMemory(*this, tag, [&] { return CreateSelfIterator(path.c_str()); }));
  // The item's own error moves to the directory, and a failed item is destroyed here. Failed()
  // looks at whatever the directory holds, so callers must have cleared the old error first, by
  // GetPath or ReplaceError.
  StoreError(item ? item->TakeLastError() : MakeError(Errors::OutOfMemory, tag));
  return Failed() ? nullptr : item.release();
}
