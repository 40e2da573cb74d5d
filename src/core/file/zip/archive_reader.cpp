/*
 * Opens the volumes of an archive and reads them as one stream. The factory opens the last volume
 * first, then the numbered ones, and appends them in stream order. From then on the list of
 * volumes is fixed, and only the position changes, under the lock. Read and Seek both go through
 * MoveTo, which keeps currentVolume_, position_ and the volume's own position in step.
 */
#include "core/file/zip/archive_reader.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "core/file/zip/archive_base.h"
#include "core/include/file/error.h"

namespace FileZ {
namespace {

namespace Errors = FileSystem::Errors;

class MultiFileZipArchiveReader final : public virtual ri_file, public virtual MultiFileZipArchiveBase {
public:
  explicit MultiFileZipArchiveReader(std::u16string_view name) : MultiFileZipArchiveBase(name) { currentVolume_ = 0; }

  // The name follows from the number of volumes appended so far, so each append moves the search
  // on to the next name.
  std::u16string NextVolumeName() const { return names_.Volume(VolumeCount()); }

  // Takes a file that stands at its start.
  void AppendVolume(std::unique_ptr<ri_file> volume) {
    const uint64_t size = volume->GetSize();
    StoreError(volume->TakeLastError());
    if (size > static_cast<uint64_t>(std::numeric_limits<int64_t>::max() - ArchiveSize()))
      Fail(Errors::Corrupted, "AppendVolume", 618);
    // The volume and its end are added even after an error, so that both lists keep the same
    // length. A volume in error counts as empty.
    volumes_.push_back(std::move(volume));
    AddVolume();
    if (!Failed())
      GrowLastVolume(static_cast<int64_t>(size));
  }

  void Read(void* buffer, size_t size, size_t* read) override {
    const Common::ScopedLock lock(mutex_);
    *read = 0;
    while (!Failed() && *read < size) {
      // The next volume is entered only when another byte is wanted. With volumes of 100 and 150
      // bytes, 30 bytes from position 90 are 10 from the first and 20 from the second. A read of
      // no bytes succeeds even at the end.
      const int64_t left = VolumeStart(currentVolume_ + 1) - position_;
      if (left != 0)
        *read += ReadFromVolume(static_cast<uint8_t*>(buffer) + *read, std::min<uint64_t>(size - *read, left));
      else if (currentVolume_ + 1 < VolumeCount())
        MoveTo(currentVolume_ + 1, position_);
      else
        Fail(Errors::EndOfData, "Read", 764);
    }
  }

  int64_t Seek(int64_t position) override {
    const Common::ScopedLock lock(mutex_);
    if (Failed())
      return 0;
    position = std::max<int64_t>(position, 0);
    const uint32_t index = FindVolume(position);
    if (index == NoVolume)
      Fail(Errors::SeekFailed, "Seek", 709);
    else
      MoveTo(index, position);
    return Failed() ? 0 : position;
  }

  int64_t Skip(int64_t delta) override {
    // Held over both steps, so that no other thread moves position_ in between. Seek locks again,
    // so the mutex must allow its owner to do that.
    const Common::ScopedLock lock(mutex_);
    return SeekFrom(position_, delta);
  }

  // Needs no lock for the size, which is fixed once the reader is handed out.
  int64_t SeekEnd(int64_t delta) override { return SeekFrom(ArchiveSize(), delta); }

  void Rewind() override { Seek(0); }

  uint64_t GetSize() override { return static_cast<uint64_t>(ArchiveSize()); }

private:
  ri_file* GetVolume(uint32_t index) {
    if (ArchiveSource.Check(index < volumes_.size(), "index < Volumes.size()", 635) && volumes_[index])
      return volumes_[index].get();
    Fail(Errors::OpenFailed, "GetVolume", 637);
    return nullptr;
  }

  int64_t SeekFrom(int64_t origin, int64_t delta) {
    // Only a sum that is too large needs a limit, since the origin is not negative. A sum below
    // zero, such as 100 - 150, becomes 0 in Seek.
    return Seek(origin + std::min(delta, std::numeric_limits<int64_t>::max() - origin));
  }

  void MoveTo(uint32_t index, int64_t position) {
    ri_file* const volume = GetVolume(index);
    // Without a volume the reader stays where it was.
    if (!volume)
      return;
    currentVolume_ = index;
    position_ = position;
    volume->Seek(position - VolumeStart(index));
    StoreError(volume->TakeLastError());
  }

  size_t ReadFromVolume(uint8_t* buffer, size_t size) {
    ri_file* const volume = GetVolume(currentVolume_);
    if (!volume)
      return 0;
    size_t count = 0;
    volume->Read(buffer, size, &count);
    // Counts what arrived even if the read failed, so that position_ agrees with *read.
    position_ += static_cast<int64_t>(count);
    StoreError(volume->TakeLastError());
    // The volume has shrunk since it was opened. Going on in the next would shift every later byte.
    if (count < size)
      Fail(Errors::EndOfData, "Read", 757);
    return count;
  }

  std::vector<std::unique_ptr<ri_file>> volumes_; // Never empty once the reader is handed out.
};

} // namespace

std::unique_ptr<ri_file> CreateMultiFileZipArchiveReader(ri_dir& directory, const char16_t* name,
                                                         Common::Error& error) {
  const auto open = [&](const std::u16string& path) {
    std::unique_ptr<ri_file> file(directory.OpenFile(path.c_str(), LockMode::WholeFile));
    error = directory.TakeLastError();
    // A null file always comes with an error, which the check after the loop relies on.
    if (!file && !error.Failed())
      error = FileSystem::MakeError(Errors::NotFound, ArchiveSource.Tag("CreateMultiFileZipArchiveReader", 790));
    return file;
  };
  std::unique_ptr<ri_file> last = open(name);
  if (!last)
    return nullptr;

  // A dot in the name of a directory does not begin the extension.
  const std::u16string path = name;
  // For "a.b/c.zip" this ends at 4: the directory part is "a.b/" and the name "c.zip".
  size_t nameStart = path.size();
  while (nameStart != 0 && !directory.IsSeparator(path[nameStart - 1]))
    --nameStart;

  auto reader = std::make_unique<MultiFileZipArchiveReader>(path.substr(nameStart));
  while (auto volume = open(path.substr(0, nameStart) + reader->NextVolumeName()))
    reader->AppendVolume(std::move(volume));
  // Only a missing file ends the numbered volumes. Any other error means that a volume exists but
  // cannot be used.
  if (error.Code() != Errors::NotFound)
    return nullptr;
  reader->AppendVolume(std::move(last));
  // Replaces the NotFound that ended the loop, and brings out an error kept since an earlier
  // append.
  error = reader->TakeLastError();
  return error.Failed() ? nullptr : std::move(reader);
}

} // namespace FileZ
