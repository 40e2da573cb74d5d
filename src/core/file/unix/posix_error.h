#pragma once

#include "core/common/error_parameters.h"
#include "core/include/file/error.h"

// Errors that name native paths, exactly as they were handed to the system.
inline constexpr Common::ParameterKind<const char*> PathErrorKind{"path,$module"};
inline constexpr Common::ParameterKind<const char*, const char*> TwoPathErrorKind{"path1,path2,$module"};

// The one of FileSystem::Errors that says more about `errnum` than `defaultCode` does, or else that.
uint32_t MapPosixError(int errnum, uint32_t defaultCode) noexcept;

// The error of the system call that has just failed on this thread, with errno as its cause. The default code and
// message stand unless errno has a code of its own. The paths may be null; the second counts only after a first.
Common::Error MakePosixError(uint32_t defaultCode, const char16_t* defaultMessage, const char* path1, const char* path2,
                             LineTag tag);

// With the default code's own message.
inline Common::Error MakePosixError(uint32_t defaultCode, LineTag tag, const char* path1 = nullptr,
                                    const char* path2 = nullptr) {
  return MakePosixError(defaultCode, FileSystem::MessageOf(defaultCode), path1, path2, tag);
}
