/*
 * Turns errno into an error: MapPosixError chooses the code, and MakePosixError adds the fitting
 * message, the paths and errno itself.
 */
#include "core/file/unix/posix_error.h"

#include <cerrno>

using namespace FileSystem;

uint32_t MapPosixError(int errnum, uint32_t defaultCode) noexcept {
  switch (errnum) {
  case EPERM:
  case EACCES:
  case ETXTBSY:
    // EACCES is also how the system says that somebody else holds a lock.
    return defaultCode == Errors::LockFailed ? defaultCode : Errors::AccessDenied;
  case ENOENT:
    return Errors::NotFound;
  case ENOMEM:
    return Errors::OutOfMemory;
  case EBUSY:
  case ENODEV:
  case ENOMEDIUM:
    return Errors::NotReady;
  case EEXIST:
    return Errors::AlreadyExists;
  case ENOSPC:
    return Errors::NoSpace;
  case EROFS:
    return Errors::ReadOnly;
  case EOPNOTSUPP:
    return Errors::NotSupported;
  default:
    return defaultCode;
  }
}

Common::Error MakePosixError(uint32_t defaultCode, const char16_t* defaultMessage, const char* path1, const char* path2,
                             LineTag tag) {
  // Taken before anything else, since the calls below may change errno.
  const int errnum = errno;
  const uint32_t code = MapPosixError(errnum, defaultCode);
  // The caller's message fits only the caller's code. With a default of WriteFailed, ENOSPC gives
  // NoSpace and that code's message, while EIO keeps both defaults.
  const char16_t* message = code == defaultCode ? defaultMessage : MessageOf(code);
  Common::Error error = !path1   ? Common::Error(code, message, tag)
                        : !path2 ? PathErrorKind.Make(code, message, tag, path1)
                                 : TwoPathErrorKind.Make(code, message, tag, path1, path2);
  error.AddPosixError(errnum);
  return error;
}
