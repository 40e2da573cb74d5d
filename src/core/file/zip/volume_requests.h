#pragma once

// The IOCTL requests with which the ZIP layer asks an archive file about its volumes. A file that is not split
// need not support them, and then counts as the single volume 0.

#include <cstddef>
#include <cstdint>

#include "core/include/file/ioctl.h"

namespace FileZ {

// Asks that the next `size` bytes go to one volume, which may be a new one.
struct ReserveOnVolumeRequest {
  IoctlRequest head{IoctlCode::ReserveOnVolume};
  uint64_t size = 0;
  uint8_t endRecords = 0; // 1 when the end records follow, 0 for a header.
};
static_assert(offsetof(ReserveOnVolumeRequest, endRecords) == 16);

// Asks for the volume that holds `position`; when that is negative, for `volume`; and when that is NoVolume, for
// the volume of the current position.
struct VolumeInfoRequest {
  static constexpr uint32_t NoVolume = 0xFFFFFFFF;

  IoctlRequest head{IoctlCode::GetVolumeInfo};
  int64_t start = 0; // Out: the offset in the archive at which the volume begins.
  int64_t size = 0;  // Out.
  int64_t position = -1;
  uint32_t volume = NoVolume; // In and out. Comes back as NoVolume when no volume holds the position.
};
static_assert(offsetof(VolumeInfoRequest, position) == 24 && offsetof(VolumeInfoRequest, volume) == 32);

// Of the current volume. Both fields are answers.
struct VolumeBoundsRequest {
  IoctlRequest head{IoctlCode::GetVolumeBounds};
  int64_t start = 0;
  int64_t size = 0;
};

struct VolumeCountRequest {
  IoctlRequest head{IoctlCode::GetVolumeCount};
  uint32_t count = 0; // Out.
};

} // namespace FileZ
