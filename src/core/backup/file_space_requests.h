#pragma once

// The IOCTL requests that a file space answers or sends.

#include <cstddef>
#include <cstdint>

#include "core/backup/file_factory.h"
#include "core/backup/volume_writer_options.h"
#include "core/include/file/ioctl.h"

namespace backupmedia {

// To a file space, for its later volumes; to a volume that keeps a reserve, for that volume.
struct SetFreeSpaceReserveRequest {
  IoctlRequest head{IoctlCode::SetFreeSpaceReserve};
  int64_t reserve = 0;
};

// For later volumes. The values are those of VolumeWriterOptions.
struct SetLimitsRequest {
  IoctlRequest head{IoctlCode::SetLimits};
  uint64_t unused = 0;
  int64_t sizeLimit = UnlimitedSize;
  int64_t speedLimit = 0;
};
static_assert(offsetof(SetLimitsRequest, sizeLimit) == 16);

struct GetFileFactoryRequest {
  IoctlRequest head{IoctlCode::GetFileFactory};
  FileFactory* factory = nullptr; // Out, and owned by the directory.
};

} // namespace backupmedia
