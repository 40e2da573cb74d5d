#pragma once

#include <cstdint>
#include <limits>

namespace backupmedia {

// As a size: no limit, or not known.
inline constexpr int64_t UnlimitedSize = std::numeric_limits<int64_t>::max();

// Copied by whoever receives it.
struct VolumeWriterOptions {
  bool firstMediumReady = false; // The first volume is created without asking the callback.
  bool directoryRequest = false; // A file space asks each directory that it changes to for a file factory.
  int64_t maxVolumeSize = UnlimitedSize;
  int64_t speedLimit = 0; // As CreateSpeedLimitator takes it.
  int64_t unused64 = 0;
  int64_t freeSpaceReserve = 0; // Bytes to leave free on the medium.
  uint32_t unused32 = 0;
};

} // namespace backupmedia
