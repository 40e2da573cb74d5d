#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/backup/file_proxy.h"
#include "core/backup/volume_writer_options.h"

namespace backupmedia {

// The medium that the volumes of an archive are written on. Names are relative to its current path.
//
// An operation's outcome replaces a held error, so take the error after each call that matters.
class ExtendedFileSpace : public virtual file_object {
public:
  // Before the first volume on a medium, after the last one on it, and when the medium is no longer needed.
  virtual void BeginMedia() {}
  virtual void EndMedia() {}
  virtual void ReleaseMedia() { TakeLastError(); }
  virtual void Dismount() = 0;

  // A file that takes at least `minimumSize` bytes as far as can be told, and ends the volume with a short write.
  // It must be closed before the current path changes. Null leaves the error here.
  virtual std::unique_ptr<FileProxy> CreateVolumeFile(const char16_t* name, int64_t minimumSize,
                                                      int64_t maximumSize) = 0;

  // True when the volume ended at the size limit, so that the next one fits on the same medium.
  virtual bool CloseVolumeFile(std::unique_ptr<FileProxy> file) = 0;

  virtual void RemoveFile(const char16_t* name) = 0;
  virtual void RenameFile(const char16_t* from, const char16_t* to) = 0;

  // Of the sizes of writes, and of the addresses written from.
  virtual uint32_t GetAlignment() = 0;
  virtual uint32_t GetBufferAlignment() { return 1; }

  // These only hold their places in the order.
  virtual uint64_t Reserved1() { return 0; }
  virtual uint64_t Reserved2() { return 0; }
  virtual uint64_t Reserved3() { return 0; }
  virtual uint64_t Reserved4() { return 0; }

  // Whether the last volume keeps its number in place of getting the archive's name.
  virtual bool KeepVolumeNames() { return false; }
  virtual void FormatDisk();
  virtual int64_t GetMaxFileSize(const char16_t* /*name*/, bool /*considerFreeSpace*/) { return UnlimitedSize; }
  virtual bool CreatesFilesDirectly() { return true; }
  virtual void SetCredentials(void* request);

  // Changes to the directory that holds the last name of `*path`, and advances `*path` to that name.
  // Paths start from the root of the space, not from the current path.
  virtual void ChangeDirectory(const char16_t** /*path*/) { TakeLastError(); }
  // Empty, or ends in a separator.
  virtual std::u16string GetCurrentPath() { return {}; }

  virtual void SeekFile(FileProxy& file, int64_t position);
  virtual void TruncateFile(FileProxy& file, int64_t size);

  ~ExtendedFileSpace() override = default;
};

} // namespace backupmedia
