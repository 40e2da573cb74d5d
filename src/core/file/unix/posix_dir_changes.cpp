// The operations of posix_dir that change the file system. Each stops at its first failure and undoes nothing.

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>

#include "core/common/localized_text.h"
#include "core/file/out_of_memory.h"
#include "core/file/unix/item_handle.h"
#include "core/file/unix/name_conversion.h"
#include "core/file/unix/posix_dir.h"
#include "core/file/unix/posix_error.h"
#include "core/file/unix/posix_item_types.h"

using namespace FileSystem;

namespace {

constexpr Common::SourceFile Source{"core/file/unix/posix_dir_changes"};

// mkdir takes the process's umask off this: with a umask of 027 the directory gets 0750.
constexpr uint32_t DefaultDirMode = 0755;

// The error of the link or symlink that has just failed.
Common::Error MakeLinkError(Common::MessageKey notSupported, const std::string& path, const std::string& target,
                            LineTag tag) {
  // Reads errno, so no other call may come between the failed link or symlink and this one.
  // EOPNOTSUPP alone gets the localized text that the caller chose; the rest is left to
  // MakePosixError.
  if (errno != EOPNOTSUPP)
    return MakePosixError(Errors::CreateFailed, tag, path.c_str(), target.c_str());
  return TwoPathErrorKind.Make(Errors::NotSupported, Common::GetLocalizedText(notSupported), tag, path.c_str(),
                               target.c_str());
}

} // namespace

void posix_dir::Remove(const char16_t* name) {
  const LineTag tag = Source.Tag("Remove", 41);
  const std::string path = GetPath(name);
  // An empty path stops at CheckPath and never reaches the system call. unlink does not remove
  // directories on Linux; RemoveDir is there for them.
  if (CheckPath(path, Errors::RemoveFailed, tag) && unlink(path.c_str()) != 0)
    StoreError(MakePosixError(Errors::RemoveFailed, tag, path.c_str()));
}

void posix_dir::Rename(const char16_t* from, const char16_t* to) {
  const LineTag tag = Source.Tag("Rename", 58);
  const std::string oldPath = GetPath(from);
  // The old path must be checked before the new one is made, because GetPath drops the held error.
  // Checked together afterwards, a failure to convert `from` would have lost its error.
  if (!CheckPath(oldPath, Errors::RenameFailed, tag))
    return;
  const std::string newPath = GetPath(to);
  // An existing file at the new path is replaced in one step, and the call fails if the two paths
  // are on different file systems.
  if (CheckPath(newPath, Errors::RenameFailed, tag) && rename(oldPath.c_str(), newPath.c_str()) != 0)
    StoreError(MakePosixError(Errors::RenameFailed, tag, oldPath.c_str(), newPath.c_str()));
}

void posix_dir::CreateDir(const char16_t* name, const AccessRights* access) {
  const LineTag tag = Source.Tag("CreateDir", 77);
  const std::string path = GetPath(name);
  if (CheckPath(path, Errors::CreateFailed, tag) && mkdir(path.c_str(), access ? access->mode : DefaultDirMode) != 0)
    StoreError(MakePosixError(Errors::CreateFailed, tag, path.c_str()));
}

void posix_dir::RemoveDir(const char16_t* name) {
  const LineTag tag = Source.Tag("RemoveDir", 93);
  const std::string path = GetPath(name);
  // rmdir takes an empty directory only; contents must have been removed before.
  if (CheckPath(path, Errors::RemoveFailed, tag) && rmdir(path.c_str()) != 0)
    StoreError(MakePosixError(Errors::RemoveFailed, tag, path.c_str()));
}

void posix_dir::SetAccessRights(const char16_t* name, const AccessRights* access) {
  // `access` is tested before it is read. Without it the name is not even looked at, and the old
  // error gives way to WriteFailed.
  if (Source.Check(access != nullptr, "Access", 106))
    SetUnixPermissions(name, access->mode);
  else
    ReplaceError(MakeError(Errors::WriteFailed, Source.Tag("SetAccessRights", 108)));
}

void posix_dir::SetUnixOwner(const char16_t* name, uint32_t uid, uint32_t gid) {
  const LineTag tag = Source.Tag("SetUnixOwner", 119);
  const std::string path = GetPath(name);
  // lchown changes a link itself and not its target. An id of 0xFFFFFFFF, which is -1 to the
  // system, leaves that owner or group as it is.
  if (CheckPath(path, Errors::OpenFailed, tag) && lchown(path.c_str(), uid, gid) != 0)
    StoreError(MakePosixError(Errors::AccessDenied, tag, path.c_str()));
}

void posix_dir::SetUnixPermissions(const char16_t* name, uint32_t mode) {
  const LineTag tag = Source.Tag("SetUnixPermissions", 137);
  const std::string path = GetPath(name);
  if (!CheckPath(path, Errors::OpenFailed, tag))
    return;
  // The mode goes to the item that was checked, not to whatever has its name by then.
  const ItemHandle item(path);
  // The status may be looked at only once the handle is known to be open. A link is refused with
  // NotSupported instead of being followed to its target.
  if (!item.IsOpen())
    StoreError(MakePosixError(Errors::ReadFailed, tag, path.c_str()));
  else if (S_ISLNK(item.Status().st_mode))
    StoreError(MakeError(Errors::NotSupported, tag));
  else if (item.ChangeMode(mode) != 0)
    StoreError(MakePosixError(Errors::AccessDenied, tag, path.c_str()));
}

void posix_dir::CreateDeviceNode(const char16_t* name, ItemType kind, uint32_t mode, uint32_t deviceMajor,
                                 uint32_t deviceMinor) {
  const LineTag tag = Source.Tag("CreateDeviceNode", 168);
  const std::string path = GetPath(name);
  if (!CheckPath(path, Errors::CreateFailed, tag))
    return;
  const std::optional<mode_t> typeBits = TypeBitsOf(kind);
  // mknod can make neither links nor directories, which have CreateSymLink and CreateDir. A kind
  // without type bits is refused as well.
  if (!typeBits || kind == ItemType::SymLink || kind == ItemType::Directory)
    StoreError(MakeError(Errors::CreateFailed, tag));
  else if (mknod(path.c_str(), (mode & ~S_IFMT) | *typeBits, makedev(deviceMajor, deviceMinor)) != 0)
    StoreError(MakePosixError(Errors::CreateFailed, tag, path.c_str()));
}

void posix_dir::CreateHardLink(const char16_t* name, const char16_t* existing) {
  const LineTag tag = Source.Tag("CreateHardLink", 201);
  const std::string path = GetPath(name);
  // Checked before the second GetPath, which would drop this error.
  if (!CheckPath(path, Errors::CreateFailed, tag))
    return;
  const std::string existingPath = GetPath(existing);
  // link takes the existing name first and the new one second, the reverse of this method's
  // parameters.
  if (CheckPath(existingPath, Errors::CreateFailed, tag) && link(existingPath.c_str(), path.c_str()) != 0)
    StoreError(MakeLinkError(HardLinksNotSupportedKey, path, existingPath, tag));
}

void posix_dir::CreateSymLink(const char16_t* name, const char16_t* target) {
  const LineTag tag = Source.Tag("CreateSymLink", 224);
  const std::string path = GetPath(name);
  if (!CheckPath(path, Errors::CreateFailed, tag))
    return;
  // The target is converted but not joined to this directory, as a link stores its text unchanged.
  // A relative one is resolved from where the link lies, and it need not exist. `target` must not
  // be null.
  const std::string nativeTarget = CatchOutOfMemory(*this, tag, [&] { return ToNativeName(target); });
  // Text that converts to nothing is refused here; a target that was empty from the start goes on
  // to symlink, which rejects it.
  if (nativeTarget.empty() && target[0] != 0)
    StoreError(MakeError(Errors::CreateFailed, tag));
  else if (symlink(nativeTarget.c_str(), path.c_str()) != 0)
    StoreError(MakeLinkError(SymLinksNotSupportedKey, path, nativeTarget, tag));
}

// For the system calls that would follow the link and change its target.
bool posix_dir::CheckNotSymLink(const std::string& path, LineTag tag) {
  struct stat status;
  // lstat looks at the link itself, where stat would report on its target and S_ISLNK could never
  // be true.
  if (lstat(path.c_str(), &status) != 0)
    StoreError(MakePosixError(Errors::ReadFailed, tag, path.c_str()));
  else if (S_ISLNK(status.st_mode))
    StoreError(MakeError(Errors::NotSupported, tag));
  // An error held from before would also make this false, so GetPath has to come first.
  return !Failed();
}
