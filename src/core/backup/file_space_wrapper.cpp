#include "core/backup/file_space_wrapper.h"

#include <algorithm>
#include <new>
#include <string_view>
#include <utility>

#include "core/backup/alignment.h"
#include "core/backup/file_space_requests.h"
#include "core/backup/free_space_checker.h"
#include "core/backup/size_limitator.h"
#include "core/backup/speed_limitator.h"
#include "core/include/file/error.h"

namespace backupmedia {
namespace {

namespace Errors = FileSystem::Errors;

constexpr Common::SourceFile Source{"file_writer"};

uint64_t AtLeastZero(int64_t size) { return static_cast<uint64_t>(std::max<int64_t>(size, 0)); }

class FileSpaceWrapper final : public ExtendedFileSpace {
public:
  FileSpaceWrapper(std::unique_ptr<o_dir> base, const VolumeWriterOptions& options, PacingClock& clock)
      : base_(std::move(base)), directoryRequest_(options.directoryRequest), clock_(clock),
        sizeLimit_(options.maxVolumeSize), speedLimit_(options.speedLimit), reserve_(options.freeSpaceReserve) {
    const char16_t* here = u".";
    ChangeDirectory(&here);
  }

  void Dismount() override {
    if (!current_)
      return;
    IoctlRequest request{IoctlCode::Dismount};
    current_->IOCTL(&request);
    current_->TakeLastError();
  }

  std::unique_ptr<FileProxy> CreateVolumeFile(const char16_t* name, int64_t minimumSize, int64_t maximumSize) override {
    const uint64_t minimum = AlignUp(AtLeastZero(minimumSize), alignment_);
    if (std::cmp_less(maximumSize, minimum))
      return Refuse(Errors::CreateFailed, 258);
    const uint64_t free = AlignDown(AtLeastZero(GetFreeSpace()), alignment_);
    if (Failed())
      return nullptr;
    if (free < minimum)
      return Refuse(Errors::NoSpace, 267);

    std::unique_ptr<o_file> file = CreateFile(name);
    if (!file)
      return nullptr;
    lastFile_ = file.get();
    std::unique_ptr<FileProxy> volume = Wrap(std::move(file), minimum, free);
    if (volume && !volume->Failed()) {
      lastProxy_ = volume.get();
      return volume;
    }

    Common::Error error =
        volume ? volume->TakeLastError() : FileSystem::MakeError(Errors::OutOfMemory, Source.Tag("Create", 311));
    volume.reset();
    RemoveFile(name);
    ReplaceError(std::move(error));
    return nullptr;
  }

  bool CloseVolumeFile(std::unique_ptr<FileProxy> file) override {
    for (FileProxy* proxy = file.get(); proxy; proxy = dynamic_cast<FileProxy*>(&proxy->Inner())) {
      if (const auto* limitator = dynamic_cast<SizeLimitator*>(proxy))
        return limitator->ReachedLimit();
    }
    return false;
  }

  void RemoveFile(const char16_t* name) override {
    InCurrentDirectory([&](o_dir& directory) { directory.Remove(name); });
  }

  void RenameFile(const char16_t* from, const char16_t* to) override {
    InCurrentDirectory([&](o_dir& directory) { directory.Rename(from, to); });
  }

  uint32_t GetAlignment() override { return alignment_; }
  uint32_t GetBufferAlignment() override { return alignment_; }

  int64_t GetMaxFileSize(const char16_t* /*name*/, bool considerFreeSpace) override {
    if (!considerFreeSpace)
      return UnlimitedSize;
    const int64_t free = GetFreeSpace();
    if (Failed())
      return 0;
    if (free == UnlimitedSize)
      return UnlimitedSize;
    return static_cast<int64_t>(AlignDown(AtLeastZero(std::min(free, sizeLimit_)), alignment_));
  }

  bool CreatesFilesDirectly() override { return factory_ == nullptr; }

  void SetCredentials(void* request) override {
    base_->IOCTL(request);
    ReplaceError(base_->TakeLastError());
  }

  void ChangeDirectory(const char16_t** path) override {
    const char16_t* const start = *path;
    std::unique_ptr<o_dir> directory(base_->OpenParentDir(path));
    ReplaceError(base_->TakeLastError());
    const std::u16string_view consumed(start, *path);
    if (!directory || (current_ && consumed == path_))
      return;

    path_ = consumed;
    current_ = std::move(directory);
    factory_ = nullptr;
    alignment_ = 1;
    if (directoryRequest_)
      AskForFileFactory();
  }

  std::u16string GetCurrentPath() override { return path_; }

  void IOCTL(void* request) override {
    switch (CodeOfRequest(request)) {
    case IoctlCode::SetFreeSpaceReserve:
      reserve_ = static_cast<SetFreeSpaceReserveRequest*>(request)->reserve;
      break;
    case IoctlCode::SetLimits:
      sizeLimit_ = static_cast<SetLimitsRequest*>(request)->sizeLimit;
      if (const int64_t speedLimit = static_cast<SetLimitsRequest*>(request)->speedLimit; speedLimit != speedLimit_) {
        speedLimit_ = speedLimit;
        speedPace_.reset();
      }
      TakeLastError();
      break;
    case IoctlCode::SetCredentials:
      SetCredentials(request);
      break;
    default:
      InCurrentDirectory([&](o_dir& directory) { directory.IOCTL(request); });
    }
  }

  // Not known: a full medium shows as a short write.
  virtual int64_t GetFreeSpace() {
    TakeLastError();
    return UnlimitedSize;
  }

private:
  std::nullptr_t Refuse(uint32_t code, uint32_t line) {
    ReplaceError(FileSystem::MakeError(code, Source.Tag("Create", line)));
    return nullptr;
  }

  // Runs the operation and makes its outcome the space's.
  template <typename Operation>
  void InCurrentDirectory(Operation operation) {
    if (!current_) {
      ReplaceError(FileSystem::MakeError(Errors::OpenFailed, Source.Tag("InCurrentDirectory", 240)));
      return;
    }
    operation(*current_);
    ReplaceError(current_->TakeLastError());
  }

  void AskForFileFactory() {
    GetFileFactoryRequest request;
    current_->IOCTL(&request);
    if (current_->TakeLastError().Failed() || !request.factory)
      return;
    factory_ = request.factory;
    alignment_ = std::max(factory_->GetAlignment(), 1U);
  }

  std::unique_ptr<o_file> CreateFile(const char16_t* name) {
    std::unique_ptr<o_file> file;
    if (factory_) {
      file.reset(factory_->Create(name, LockMode::WholeFile, nullptr));
      ReplaceError(factory_->TakeLastError());
    } else {
      InCurrentDirectory([&](o_dir& directory) { file.reset(directory.Create(name, LockMode::WholeFile, nullptr)); });
    }
    return file;
  }

  // Null when memory runs out.
  std::unique_ptr<FileProxy> Wrap(std::unique_ptr<o_file> file, uint64_t minimum, uint64_t free) {
    if (!speedPace_ && IsSpeedLimit(speedLimit_)) {
      speedPace_ = CreateSpeedLimit(speedLimit_, clock_);
      if (!speedPace_)
        return nullptr;
    }
    file = CreateSpeedLimitator(std::move(file), speedPace_, alignment_);
    if (!file)
      return nullptr;
    const uint64_t limit = std::max(AlignDown(AtLeastZero(sizeLimit_), alignment_), minimum);
    std::unique_ptr<FileProxy> volume(new (std::nothrow)
                                          SizeLimitator(std::move(file), std::min(limit, free), limit < free));
    // A directory without a reading side cannot tell its free space.
    auto* const readingSide = dynamic_cast<i_dir*>(current_.get());
    if (!volume || reserve_ == 0 || !readingSide)
      return volume;
    return std::unique_ptr<FileProxy>(new (std::nothrow) FreeSpaceChecker(std::move(volume), reserve_, *readingSide));
  }

  const std::unique_ptr<o_dir> base_;
  const bool directoryRequest_;
  PacingClock& clock_;
  std::unique_ptr<o_dir> current_; // Null only when the base could not be entered.
  std::u16string path_;            // Of current_, from the base.
  FileFactory* factory_ = nullptr; // Belongs to current_.
  uint32_t alignment_ = 1;
  // The last volume file created, bare and wrapped. Not owned, so good only while that volume is open.
  o_file* lastFile_ = nullptr;
  FileProxy* lastProxy_ = nullptr;
  int64_t sizeLimit_;
  int64_t speedLimit_;
  // Kept by all volumes of the space together, until the limit changes: a volume is no reason to start over.
  std::shared_ptr<SpeedLimit> speedPace_;
  int64_t reserve_;
};

} // namespace

std::unique_ptr<ExtendedFileSpace> CreateFileSpaceWrapper(std::unique_ptr<o_dir> directory,
                                                          const VolumeWriterOptions& options, PacingClock& clock) {
  if (!directory)
    return nullptr;
  return std::make_unique<FileSpaceWrapper>(std::move(directory), options, clock);
}

} // namespace backupmedia
