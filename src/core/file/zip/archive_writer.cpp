/*
 * Writes one stream of bytes into a row of volume files, asking through the callback for a medium
 * where one is needed. Write collects bytes in the cache; a full cache, a request or Flush sends
 * them to the open volume, and a short write without an error leads to the next volume. Flush ends
 * the archive and gives the last volume its final name. If that is not reached, the destructor
 * removes the volumes. Public steps that change the archive go through Run, which stops all
 * further work after the first failure.
 */
#include "core/file/zip/archive_writer.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/backup/alignment.h"
#include "core/backup/archive_cache.h"
#include "core/backup/file_space_wrapper.h"
#include "core/file/zip/archive_base.h"
#include "core/file/zip/capture_error.h"
#include "core/include/file/error.h"

namespace FileZ {
namespace {

namespace Errors = FileSystem::Errors;
using backupmedia::UnlimitedSize;

constexpr uint32_t CacheFillLimit = 4 << 20;

class MultiFileZipArchiveWriter final : public virtual o_file, public virtual MultiFileZipArchiveBase {
public:
  // The cache size is computed from space_, so space_ has to stay declared ahead of cache_.
  MultiFileZipArchiveWriter(std::unique_ptr<backupmedia::ExtendedFileSpace> space, const char16_t* name,
                            std::unique_ptr<ArchiveCallback> callback, const backupmedia::VolumeWriterOptions& options)
      : MultiFileZipArchiveBase(name, std::move(callback)), space_(std::move(space)),
        cache_(CacheFillLimit + space_->GetAlignment() - 1), maxVolumeSize_(options.maxVolumeSize),
        nextVolumeWithoutRequest_(options.firstMediumReady) {}

  void Write(const void* buffer, size_t size, size_t* written) override {
    *written = 0;
    Run([&] {
      // A write of no bytes is still accepted after the end.
      if (finished_ && size != 0)
        return Fail(Errors::OpenFailed, "Write", 521);
      while (!Failed() && *written < size) {
        const uint64_t room = CacheFillLimit - cache_.TotalSize();
        const auto count = static_cast<uint32_t>(std::min<uint64_t>(room, size - *written));
        // Bytes are still to come, so a count of 0 means a full cache. Writing out must free some
        // of it for the loop to end, which needs an alignment no larger than CacheFillLimit. With
        // an alignment of 4096, 10 MiB into an empty cache go out as two blocks of 4 MiB, and 2
        // MiB stay held.
        if (count == 0) {
          WriteOutCache(space_->GetAlignment());
        } else if (cache_.Append(static_cast<const uint8_t*>(buffer) + *written, count)) {
          *written += count;
          // Counts bytes as accepted, so position_ runs ahead of ArchiveSize() by what the cache
          // holds.
          position_ += count;
        } else {
          Fail(Errors::OutOfMemory, "Write", 535);
        }
      }
    });
  }

  void Flush() override {
    const Common::ScopedLock lock(mutex_);
    // An archive that was refused its end, for whatever error, never gets one.
    if (!finished_ && !failure_.Failed())
      failure_ = LastError();
    Run([&] {
      if (!finished_)
        Finish();
    });
    // Set after a failure too: the end is tried once, and later calls only report the failure
    // again.
    finished_ = true;
  }

  ~MultiFileZipArchiveWriter() override {
    try {
      RemoveUnfinishedVolumes();
    } catch (const std::bad_alloc&) {
      // The volumes stay, but none has the archive's name.
    }
    // Still set only where Finish did not get as far as releasing the medium.
    if (mediaBegun_)
      space_->ReleaseMedia();
  }

  void IOCTL(void* request) override {
    const IoctlCode code = CodeOfRequest(request);
    if (code != IoctlCode::ReserveOnVolume && code != IoctlCode::GetVolumeInfo && code != IoctlCode::GetVolumeBounds &&
        code != IoctlCode::GetVolumeCount)
      return;
    const Common::ScopedLock lock(mutex_);
    Run([&] {
      if (finished_)
        return;
      // Makes the answers cover the held bytes, except for a rest below the alignment, and makes
      // sure that there is an open volume to describe.
      WriteOutCache(space_->GetAlignment());
      if (!Failed() && code == IoctlCode::ReserveOnVolume)
        Reserve(*static_cast<ReserveOnVolumeRequest*>(request));
    });
    MultiFileZipArchiveBase::IOCTL(request);
  }

private:
  // Runs a step that changes the archive. Its failure is kept apart from the last error, because a caller may
  // drop the error of a request, and bytes of the cache may have been lost in it.
  template <typename Step>
  void Run(Step step) {
    const Common::ScopedLock lock(mutex_);
    // Brings back a failure whose error the caller has already taken, so that the step is not run
    // on a broken archive.
    StoreError(failure_);
    if (Failed())
      return;
    StoreError(CaptureError(ArchiveSource.Tag("Run", 510), [&] {
      step();
      return Common::SuccessError;
    }));
    failure_ = LastError();
  }

  // Makes the outcome of the object's last operation the writer's. True for success.
  bool TakeOver(file_object& object) {
    ReplaceError(object.TakeLastError());
    return !Failed();
  }

  // Writes the held bytes, but for a rest of less than `granularity`. Afterwards a volume is open.
  void WriteOutCache(uint32_t granularity) {
    if (!volume_)
      CreateVolume();
    // With 10000 bytes held and a granularity of 4096, 8192 are written and 1808 stay for later. A
    // granularity of 1 leaves nothing.
    for (uint64_t rest = backupmedia::AlignDown(cache_.TotalSize(), granularity); rest != 0 && !Failed();) {
      if (!volume_)
        return Fail(Errors::OpenFailed, "GetVolume", 296);
      ArchiveSource.Check(currentVolume_ + 1 == VolumeCount(), "index == CurrentVolumeIdx", 294);
      const uint8_t* const bytes = cache_.Access(cache_.Offset(), 0, space_->GetBufferAlignment());
      if (!bytes)
        return Fail(Errors::OutOfMemory, "WriteOutCache", 487);

      size_t written = 0;
      volume_->Write(bytes, rest, &written);
      // The volume grows by just what the cache gives up, so after a short write the next volume
      // starts with the first byte that was not taken.
      GrowLastVolume(static_cast<int64_t>(written));
      cache_.Release(written);
      rest -= written;
      if (TakeOver(*volume_) && rest != 0)
        LeaveFullVolume();
    }
  }

  void LeaveFullVolume() {
    // Closing comes first: it may bring out the error behind the short write.
    CloseVolume(false);
    // A medium that takes nothing would be given empty volumes without end, and a record that is cut in two
    // would make the archive unreadable.
    if (VolumeSize(currentVolume_) == 0 || ArchiveSize() < reservedEnd_)
      Fail(Errors::NoSpace, "WriteOutCache", 497);
    // Does nothing if one of the steps above has failed.
    CreateVolume();
  }

  void Reserve(const ReserveOnVolumeRequest& request) {
    // Keeps position_ + size from passing UnlimitedSize.
    const auto size = static_cast<int64_t>(std::min<uint64_t>(request.size, UnlimitedSize - position_));
    const int64_t used = position_ - VolumeStart(currentVolume_);
    // What does not fit an empty volume does not fit the next one either.
    if (used != 0 && volumeLimit_ - used < size) {
      CloseVolume(false);
      CreateVolume();
    }
    reservedEnd_ = position_ + size;
  }

  void CreateVolume() {
    // Before the first volume currentVolume_ is NoVolume, so the check needs NoVolume + 1 to wrap
    // around to 0.
    if (Failed() || !ArchiveSource.Check(currentVolume_ + 1 == VolumeCount(), "false", 475))
      return;
    // The permission to go on without asking holds for one volume. CloseVolume gives it anew.
    const bool withoutRequest = std::exchange(nextVolumeWithoutRequest_, false);
    if (!withoutRequest) {
      space_->ReleaseMedia();
      mediaBegun_ = false;
      if (callback_)
        RequestMedium();
      if (Failed())
        return;
    }
    // Set ahead of the call, so that the medium is released even if it fails to begin.
    mediaBegun_ = true;
    space_->BeginMedia();
    if (!TakeOver(*space_))
      return;

    // Built only after the request, because the reply may have changed the base name.
    const std::u16string name = names_.Volume(VolumeCount());
    volumeLimit_ = std::min(space_->GetMaxFileSize(name.c_str(), true), maxVolumeSize_);
    if (!TakeOver(*space_))
      return;
    if (!withoutRequest || VolumeCount() == 0)
      RemoveStaleVolume(name);
    if (Failed())
      return;

    volume_ = space_->CreateVolumeFile(name.c_str(), volumeLimit_ == UnlimitedSize ? 0 : volumeLimit_, volumeLimit_);
    // A null file without an error must still fail, or the writer would go on with no volume.
    if (!volume_) {
      if (TakeOver(*space_))
        Fail(Errors::CreateFailed, "CreateVolume", 443);
      return;
    }
    // The volume is counted only now that its file exists, so a failed attempt leaves the index
    // and the list of ends in agreement.
    ++currentVolume_;
    AddVolume();
  }

  void RemoveStaleVolume(const std::u16string& name) {
    // A file that was not there is as good as removed. One that cannot be removed is reported as a
    // failure to create the volume, with the reason kept as the cause.
    space_->RemoveFile(name.c_str());
    const Common::Error error = space_->TakeLastError();
    if (error.Code() == Errors::RemoveFailed)
      StoreError(
          FileSystem::MakeError(Errors::CreateFailed, ArchiveSource.Tag("CreateVolume", 434)).SetCause(error.Cause()));
    else if (error.Code() != Errors::NotFound)
      StoreError(error);
  }

  // A volume that cannot be flushed stays open.
  void CloseVolume(bool last) {
    volume_->Flush();
    if (!TakeOver(*volume_))
      return;
    nextVolumeWithoutRequest_ = space_->CloseVolumeFile(std::move(volume_));
    // The full path is noted now, because a later reply may change both the directory and the base
    // name.
    closedVolumes_.push_back(space_->GetCurrentPath() + names_.Volume(currentVolume_));
    if (last) {
      if (callback_)
        ReportFinished();
    } else if (!nextVolumeWithoutRequest_) {
      // The medium is ended only when the next volume will ask for another one.
      space_->EndMedia();
      TakeOver(*space_);
    }
  }

  void Finish() {
    // Writes the last bytes whatever their alignment. It also opens a volume if there is none, so
    // an empty archive still gets one file.
    WriteOutCache(1);
    if (!Failed())
      CloseVolume(true);
    // The final name comes last, after the callback had its chance to cancel, so an archive
    // cancelled there never gets it.
    if (!Failed() && !space_->KeepVolumeNames()) {
      const std::u16string finalName = names_.LastVolume();
      space_->RemoveFile(finalName.c_str());
      space_->RenameFile(names_.Volume(currentVolume_).c_str(), finalName.c_str());
      TakeOver(*space_);
    }
    if (Failed())
      return;
    // From here on the volumes belong to the caller, and the destructor finds nothing to remove.
    closedVolumes_.clear();
    if (std::exchange(mediaBegun_, false))
      space_->ReleaseMedia();
  }

  void RemoveUnfinishedVolumes() {
    // The open volume is not in closedVolumes_ yet. It goes first, while the space is still in its
    // directory.
    if (volume_) {
      space_->CloseVolumeFile(std::move(volume_));
      space_->RemoveFile(names_.Volume(currentVolume_).c_str());
    }
    const char16_t* root = u".";
    space_->ChangeDirectory(&root);
    for (const std::u16string& path : closedVolumes_) {
      // If the root was not reached, the paths would lead to other places.
      if (space_->Failed())
        return;
      space_->RemoveFile(path.c_str());
    }
  }

  void StartRequest(ArchiveCallback::Kind kind) {
    callback_->Reset();
    callback_->active = 1;
    callback_->kind = kind;
    callback_->error = LastError();
    callback_->requestMarker = 1;
  }

  void RequestMedium() {
    StartRequest(ArchiveCallback::Kind::NewVolume);
    callback_->newVolume = true;
    callback_->Notify();
    switch (callback_->answer) {
    case ArchiveCallback::Answer::Cancel:
      return Cancel("CreateVolume", 376);
    case ArchiveCallback::Answer::Format:
      // Set before formatting, so that a medium whose formatting fails is released as well.
      mediaBegun_ = true;
      space_->FormatDisk();
      TakeOver(*space_);
      break;
    case ArchiveCallback::Answer::Continue:
      // The callback decides by its error whether the writer goes on.
      ReplaceError(callback_->error);
      break;
    }
    ApplyReplyPath();
  }

  void ReportFinished() {
    StartRequest(ArchiveCallback::Kind::Finished);
    callback_->totalSize = static_cast<uint64_t>(ArchiveSize());
    // Names the file as it will be called after the renaming, which is still to come.
    callback_->volumeName = space_->KeepVolumeNames() ? names_.Volume(currentVolume_) : names_.LastVolume();
    callback_->Notify();
    ApplyReplyPath();
    if (callback_->answer == ArchiveCallback::Answer::Cancel)
      Cancel("CloseVolume", 333);
  }

  void Cancel(const char* function, uint32_t line) {
    ReplaceError(callback_->error);
    // Makes the writer fail even if the callback cancelled without setting an error.
    Fail(Errors::Cancelled, function, line);
  }

  // The callback is asked only between volumes, so no file is open in the directory that is left.
  void ApplyReplyPath() {
    // An empty reply, or the very name that the next volume would get, changes nothing.
    if (callback_->replyPath.empty() || callback_->replyPath == names_.Volume(currentVolume_ + 1))
      return;
    const char16_t* path = callback_->replyPath.c_str();
    space_->ChangeDirectory(&path);
    // Only a failure is taken over: a success would wipe out an error that the callback has just
    // set.
    if (space_->Failed())
      TakeOver(*space_);
    else
      names_.SetBaseName(path);
  }

  const std::unique_ptr<backupmedia::ExtendedFileSpace> space_;
  ArchiveCache cache_;
  const int64_t maxVolumeSize_;

  std::unique_ptr<backupmedia::FileProxy> volume_; // Null between volumes.
  int64_t volumeLimit_ = UnlimitedSize;
  int64_t reservedEnd_ = 0;                   // The open volume must not end before this position.
  std::vector<std::u16string> closedVolumes_; // Paths from the root of the space, until the archive is finished.
  // True while the space still has a medium to release.
  bool mediaBegun_ = false;
  bool nextVolumeWithoutRequest_;
  bool finished_ = false;
  // The first failure of a step, kept for good even when the caller takes the last error.
  Common::Error failure_;
};

// Null leaves the reason in `error`. On success `name` is advanced to its last part.
std::unique_ptr<backupmedia::ExtendedFileSpace> OpenFileSpace(o_dir& directory, const char16_t*& name,
                                                              backupmedia::VolumeWriterOptions options,
                                                              Common::Error& error, backupmedia::PacingClock& clock) {
  const std::unique_ptr<o_dir> parent(directory.OpenParentDir(&name));
  if (!parent) {
    error = directory.TakeLastError();
    return nullptr;
  }
  options.directoryRequest = false;
  auto space = backupmedia::CreateFileSpaceWrapper(std::unique_ptr<o_dir>(parent->OpenDir(u".")), options, clock);
  if (!space) {
    error = parent->TakeLastError();
    return nullptr;
  }
  space->ChangeDirectory(&name);
  error = space->TakeLastError();
  return error.Failed() ? nullptr : std::move(space);
}

} // namespace

std::unique_ptr<o_file> CreateMultiFileZipArchiveWriter(o_dir* directory, const char16_t* name,
                                                        std::unique_ptr<ArchiveCallback> callback,
                                                        const backupmedia::VolumeWriterOptions& options,
                                                        Common::Error& error, backupmedia::PacingClock& clock) {
  // Cleared first, so that the end of the function can tell whether a reason was given. A null
  // directory gives none and becomes OpenFailed.
  error = Common::SuccessError;
  auto space = directory ? OpenFileSpace(*directory, name, options, error, clock) : nullptr;
  // OpenFileSpace has advanced the name by now, so the writer gets only its last part.
  if (ArchiveSource.Check(space != nullptr, "Filespace.get()", 243))
    return std::make_unique<MultiFileZipArchiveWriter>(std::move(space), name, std::move(callback), options);
  if (!error.Failed())
    error = FileSystem::MakeError(Errors::OpenFailed, ArchiveSource.Tag("CreateMultiFileZipArchiveWriter", 244));
  return nullptr;
}

} // namespace FileZ
