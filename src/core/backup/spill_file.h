#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>

#include "core/backup/extent_allocator.h"
#include "core/backup/file_factory.h"
#include "core/common/non_copyable.h"
#include "core/include/file/dir.h"

namespace backupmedia {

// Keeps ranges of a stream in a temporary file. The file is made at the first Append and loses its name at once,
// so not even a crash leaves it behind. Offsets are the stream's.
class SpillFile : Common::NonCopyable {
public:
  // Without a directory every Append fails. `creator` may be null.
  SpillFile(std::unique_ptr<rio_dir> directory, FileFactory* creator)
      : directory_(std::move(directory)), creator_(creator) {}
  ~SpillFile();

  // Saves bytes that follow the last saved range, and tells how many: fewer when they fill a hole, 0 on failure.
  uint64_t Append(uint64_t offset, std::span<const uint8_t> bytes);

  // The whole range must have been saved.
  bool ReadFromDisk(uint64_t offset, std::span<uint8_t> bytes);

  void ForgetBefore(uint64_t offset);
  void ForgetFrom(uint64_t offset);

private:
  bool CreateFile();
  bool WriteAt(uint64_t position, std::span<const uint8_t> bytes);
  bool ReadAt(uint64_t position, std::span<uint8_t> bytes);

  std::unique_ptr<rio_dir> directory_;
  FileFactory* creator_;
  std::unique_ptr<rio_file> tempFile_;
  std::u16string tempName_;
  std::map<uint64_t, Extent> diskCache_; // By stream offset, without overlaps.
  ExtentAllocator extents_;
};

} // namespace backupmedia
