/*
 * Answers requests about the volumes of an archive under the object's lock, by searching the
 * volume ends that the reader and the writer build up.
 */
#include "core/file/zip/archive_base.h"

#include <algorithm>

#include "core/include/file/error.h"

namespace FileZ {

void MultiFileZipArchiveBase::IOCTL(void* request) {
  const Common::ScopedLock lock(mutex_);
  if (Failed())
    return;
  switch (CodeOfRequest(request)) {
  case IoctlCode::GetVolumeInfo:
    DescribeVolume(*static_cast<VolumeInfoRequest*>(request));
    break;
  // currentVolume_ must be a real index here: the reader begins at 0, and the writer opens a
  // volume before it passes a request on.
  case IoctlCode::GetVolumeBounds:
    static_cast<VolumeBoundsRequest*>(request)->start = VolumeStart(currentVolume_);
    static_cast<VolumeBoundsRequest*>(request)->size = VolumeSize(currentVolume_);
    break;
  case IoctlCode::GetVolumeCount:
    static_cast<VolumeCountRequest*>(request)->count = VolumeCount();
    break;
  default:
    break;
  }
}

uint32_t MultiFileZipArchiveBase::FindVolume(int64_t position) const {
  // The ends do not decrease, so the first one at or after the position is the match. With ends
  // 100 and 250, position 100 gives volume 0, 101 gives volume 1 and 251 gives NoVolume.
  const auto end = std::ranges::lower_bound(volumeEnds_, position);
  return end == volumeEnds_.end() ? NoVolume : static_cast<uint32_t>(end - volumeEnds_.begin());
}

void MultiFileZipArchiveBase::Fail(uint32_t code, const char* function, uint32_t line) {
  StoreError(FileSystem::MakeError(code, ArchiveSource.Tag(function, line)));
}

void MultiFileZipArchiveBase::DescribeVolume(VolumeInfoRequest& request) {
  if (request.position >= 0) {
    request.volume = FindVolume(request.position);
  } else if (request.volume == NoVolume) {
    // Not found by position: the next byte goes to a volume just opened, not to the end of the one before.
    request.volume = currentVolume_;
  } else if (ArchiveSource.Check(request.volume < VolumeCount(), "realArg.VolumeNumber < VolumesSizes.size()", 183)) {
    // The start itself counts as the end of the volume before, hence the extra byte.
    request.volume = FindVolume(VolumeStart(request.volume) + 1);
  } else {
    request.start = request.size = -1;
    return Fail(FileSystem::Errors::NotSupported, "IOCTL", 192);
  }
  // For a position past the archive, start and size keep the caller's values.
  if (request.volume != NoVolume) {
    request.start = VolumeStart(request.volume);
    request.size = VolumeSize(request.volume);
  }
}

} // namespace FileZ
