#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/backup/archive_callback.h"
#include "core/common/file_object.h"
#include "core/common/unix/mutex.h"
#include "core/file/zip/volume_names.h"
#include "core/file/zip/volume_requests.h"

namespace FileZ {

inline constexpr Common::SourceFile ArchiveSource{"zip_archive"};

// What the writer and the reader of a multi-volume archive both know: how one stream of bytes lies in its volumes.
class MultiFileZipArchiveBase : public virtual file_object {
public:
  // Answers the three questions of volume_requests.h. Any other request is ignored, without an error.
  void IOCTL(void* request) override;

protected:
  static constexpr uint32_t NoVolume = VolumeInfoRequest::NoVolume;

  explicit MultiFileZipArchiveBase(std::u16string_view name, std::unique_ptr<ArchiveCallback> callback = nullptr)
      : names_(name), callback_(std::move(callback)) {}

  uint32_t VolumeCount() const { return static_cast<uint32_t>(volumeEnds_.size()); }
  int64_t VolumeStart(uint32_t index) const { return index == 0 ? 0 : volumeEnds_[index - 1]; }
  int64_t VolumeSize(uint32_t index) const { return volumeEnds_[index] - VolumeStart(index); }

  // The bytes in all volumes.
  int64_t ArchiveSize() const { return VolumeStart(VolumeCount()); }

  // The end of a volume still belongs to it. NoVolume past the end of the last.
  uint32_t FindVolume(int64_t position) const;

  void AddVolume() { volumeEnds_.push_back(ArchiveSize()); }
  void GrowLastVolume(int64_t size) { volumeEnds_.back() += size; }

  void Fail(uint32_t code, const char* function, uint32_t line);

  VolumeNames names_;
  const std::unique_ptr<ArchiveCallback> callback_; // May be null.
  Common::Mutex mutex_;
  int64_t position_ = 0; // Of the next byte.
  uint32_t currentVolume_ = NoVolume;

private:
  void DescribeVolume(VolumeInfoRequest& request);

  std::vector<int64_t> volumeEnds_; // Running sums of the sizes, so that a volume is found without a walk.
};

} // namespace FileZ
