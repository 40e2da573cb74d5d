// The IOCTL requests that posix_dir answers.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/file/out_of_memory.h"
#include "core/file/unix/file_system_type.h"
#include "core/file/unix/posix_backup.h"
#include "core/file/unix/posix_dir.h"
#include "core/file/unix/posix_error.h"
#include "core/file/unix/posix_restore.h"
#include "core/file/unix/posix_times.h"

using namespace FileSystem;

namespace {

// Passed into the errors made below, to name this source file as their place of origin.
constexpr Common::SourceFile Source{"core/file/unix/posix_dir_requests"};

// Not toupper: what that makes of 'i' depends on the host's locale.
char16_t ToCapital(char c) { return static_cast<char16_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); }

// `path` ends in a slash, so only a directory will do.
bool StatNearestDirectory(std::string path, struct stat& status) {
  // Climbs one directory at a time until stat succeeds: "/a/b/" becomes "/a/", then "/". `status`
  // is meaningful only when the result is true.
  while (stat(path.c_str(), &status) != 0) {
    // Only a missing item or a non-directory on the way leads upwards; other failures, such as
    // EACCES, end the search. The root has no parent, and for its single character size() - 2
    // would wrap.
    if ((errno != ENOENT && errno != ENOTDIR) || path.size() < 3)
      return false;
    // Searching from size() - 2 skips the trailing slash, and the + 1 keeps the slash found: in
    // "/a/b/" it is at 2, so three characters stay.
    path.resize(path.rfind('/', path.size() - 2) + 1);
  }
  return true;
}

} // namespace

void posix_dir::IOCTL(void* request) {
  // The code alone decides which type the untyped pointer is cast to, so a code must always come
  // with its own request struct.
  switch (CodeOfRequest(request)) {
  case IoctlCode::SetItemTimes:
    return SetItemTimes(*static_cast<SetItemTimesRequest*>(request));
  case IoctlCode::Backup: {
    const auto& backup = *static_cast<BackupRequest*>(request);
    return ReplaceError(PosixBackupFile(backup.context, this, backup.id));
  }
  case IoctlCode::Restore: {
    const auto& restore = *static_cast<RestoreRequest*>(request);
    return ReplaceError(PosixRestoreFile(this, GetDirPath(), restore.name, restore.context));
  }
  case IoctlCode::GetFileSystemType:
    return GetFileSystemType(*static_cast<GetFileSystemTypeRequest*>(request));
  case IoctlCode::GetSystemPath:
    return GetSystemPath(*static_cast<GetSystemPathRequest*>(request));
  default:
    return rio_dir::IOCTL(request);
  }
}

void posix_dir::SetItemTimes(const SetItemTimesRequest& request) {
  const LineTag tag = Source.Tag("IOCTL", 47);
  const std::string path = GetPath(request.name);
  // Should a link take the name after the check, its own times are set, not those of its target.
  if (CheckPath(path, Errors::OpenFailed, tag) && CheckNotSymLink(path, tag) &&
      utimensat(AT_FDCWD, path.c_str(), SpecifiedTimesOf(request).data(), AT_SYMLINK_NOFOLLOW) != 0)
    StoreError(MakeError(Errors::WriteFailed, tag));
}

void posix_dir::GetFileSystemType(GetFileSystemTypeRequest& request) {
  const LineTag tag = Source.Tag("IOCTL", 86);
  const std::string path = CatchOutOfMemory(*this, tag, [&] { return WithTrailingSlash(nativePath_); });
  if (path.empty())
    return;
  struct statfs status;
  if (statfs(path.c_str(), &status) != 0)
    return ReplaceError(MakePosixError(Errors::NotSupported, tag, path.c_str()));
  const char* name = GetFileSystemTypeName(static_cast<uint32_t>(status.f_type));
  // The + 1 takes the terminating null along, so a name of four letters fills five elements of
  // request.name, which must have room for them.
  std::transform(name, name + std::strlen(name) + 1, request.name, ToCapital);
}

void posix_dir::GetSystemPath(GetSystemPathRequest& request) {
  const LineTag tag = Source.Tag("IOCTL", 112);
  // Drops an error held from before, so that one found afterwards belongs to this request.
  ReplaceError({});
  struct stat status;
  if (!CatchOutOfMemory(*this, tag, [&] { return StatNearestDirectory(WithTrailingSlash(nativePath_), status); }))
    return StoreError(MakeError(Errors::NotSupported, tag));
  request.path = GetDirPath();
  // The path is the directory's own even if it does not exist yet; the device is then that of its
  // nearest existing ancestor.
  request.deviceMajor = major(status.st_dev);
  request.deviceMinor = minor(status.st_dev);
}
