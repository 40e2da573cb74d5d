#pragma once

// The IOCTL requests that the files and directories of a local file system answer.
// Times are in milliseconds since 1970-01-01 UTC.

#include <cstddef>
#include <cstdint>

#include "core/include/file/ioctl.h"

// The system's ioctl on the file's descriptor. A failure shows in the record only.
struct SystemIoctlRequest {
  IoctlRequest head{IoctlCode::SystemIoctl};
  int32_t number = 0;
  uint64_t argument = 0;
  int32_t result = 0; // Out.
  int32_t errnum = 0; // Out, when the result is not 0.
};
static_assert(offsetof(SystemIoctlRequest, argument) == 16 && offsetof(SystemIoctlRequest, errnum) == 28);

// The inode's attribute flags.
struct GetFileFlagsRequest {
  IoctlRequest head{IoctlCode::GetFileFlags};
  uint32_t flags = 0; // Out.
};

struct SetFileFlagsRequest {
  IoctlRequest head{IoctlCode::SetFileFlags};
  uint32_t flags = 0;
};

struct SetFileTimesRequest {
  IoctlRequest head{IoctlCode::SetFileTimes};
  int64_t modificationTime = 0;
  int64_t creationTime = 0; // POSIX cannot set it.
  int64_t accessTime = 0;
};
static_assert(offsetof(SetFileTimesRequest, accessTime) == 24);

// The range reads as zeros afterwards, and the file keeps its size.
struct DeallocateRequest {
  IoctlRequest head{IoctlCode::Deallocate};
  uint64_t offset = 0;
  uint64_t length = 0;
};

// Where the current position lies on the device, in sectors of 512 bytes. All fields are answers.
struct GetSectorRequest {
  static constexpr uint64_t NotAllocated = UINT64_MAX;

  IoctlRequest head{IoctlCode::GetSector};
  uint64_t sector = 0;
  uint64_t count = 0;   // From there to the end of the file system's block.
  uint8_t reserved = 0; // Set to 0.
};
static_assert(offsetof(GetSectorRequest, reserved) == 24);

struct SetItemTimesRequest {
  IoctlRequest head{IoctlCode::SetItemTimes};
  const char16_t* name = nullptr;
  int64_t modificationTime = 0;
  int64_t creationTime = 0; // POSIX cannot set it.
  int64_t accessTime = 0;
};
static_assert(offsetof(SetItemTimesRequest, accessTime) == 32);

struct GetFileSystemTypeRequest {
  IoctlRequest head{IoctlCode::GetFileSystemType};
  char16_t name[10] = {}; // Out: in capitals and terminated, empty for a type that is not known.
};

// The directory's path, and the device that holds it or would hold it once it is created.
struct GetSystemPathRequest {
  IoctlRequest head{IoctlCode::GetSystemPath};
  uint64_t unused[2] = {};
  const char16_t* path = nullptr; // Out, and owned by the directory.
  uint32_t deviceMajor = 0;       // Out.
  uint32_t deviceMinor = 0;       // Out.
};
static_assert(offsetof(GetSystemPathRequest, path) == 24 && offsetof(GetSystemPathRequest, deviceMinor) == 36);
