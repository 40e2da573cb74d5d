#include "core/file/zip/output_tree.h"

#include <zlib.h>

#include <algorithm>
#include <span>
#include <utility>

#include "core/common/unix/mutex.h"
#include "core/file/zip/capture_error.h"
#include "core/file/zip/compressor.h"
#include "core/file/zip/formatter.h"
#include "core/include/file/error.h"

namespace FileZ {
namespace {

namespace Errors = FileSystem::Errors;
using LowLevel::ZipEntryInfo;

constexpr Common::SourceFile Source{"zip_dir"};

// Writes are gathered into blocks of this size, so that a short one costs a copy and no more, and cut into such
// blocks, so that a long one is never held whole.
constexpr size_t BlockSize = 64 << 10;

Common::Error OutOfOrderError(LineTag tag) { return {Errors::NotReady, ZipOutOfOrderKey, tag}; }

ZipEntryInfo EntryOf(const ZippedItemInfo& item, bool directory) {
  return {.creationTime = item.creationTime,
          .modificationTime = item.modificationTime,
          .accessTime = item.accessTime,
          .attributes = directory ? ZipEntryInfo::UnknownAttributes : item.attributes,
          .name = item.name.substr(item.name.starts_with(u'/') ? 1 : 0),
          .directory = directory};
}

// What the objects of one tree share. They hold the mutex for whatever they do with it.
struct InnerData {
  InnerData(o_file* archive, uint32_t level, const char* archiveComment, const char* codePage)
      : Output(archive), Formatter(level, codePage), Compressor(CreateZipCompressor(archive, level)),
        Comment(archiveComment) {}

  // Runs a step that the archive cannot do without, unless one has failed before.
  template <typename Step>
  Common::Error Perform(Step step) {
    if (!Failure.Failed())
      Failure = CaptureError(Source.Tag("Perform", 260), step);
    return Failure;
  }

  Common::Error BeginEntry(ZipEntryInfo entry) {
    if (!Source.Check(!Finished, "!Data->Finished", 1610))
      return OutOfOrderError(Source.Tag("BeginEntry", 1611));
    Common::Error refusal;
    Perform([&] {
      refusal = Formatter.WriteLocalHeader(Output, entry);
      return Formatter.OutputFailed() ? refusal : Common::SuccessError;
    });
    return Failure.Failed() ? Failure : refusal;
  }

  Common::Error EndEntry(uint32_t crc, uint64_t size) {
    Common::Error error = Compressor->Finish();
    if (!error.Failed())
      error = Compressor->Reset();
    if (error.Failed())
      return error;
    const uint64_t start = std::exchange(EntryStart, Compressor->GetWrittenSize());
    return Formatter.WriteDataDescriptor(Output, crc, static_cast<int64_t>(EntryStart - start),
                                         static_cast<int64_t>(size));
  }

  Common::Mutex Mutex;
  o_file* const Output;
  LowLevel::ZipFormatter Formatter;
  const std::unique_ptr<ZipCompressor> Compressor;
  const std::string Comment;
  uint32_t OpenedFilesNum = 0;
  uint64_t EntryStart = 0; // The compressor's written size when the current entry began.
  bool Finished = false;
  Common::Error Failure; // The first loss of a byte.
};

class ZippedOFileImpl final : public o_file {
public:
  explicit ZippedOFileImpl(std::shared_ptr<InnerData> data) : data_(std::move(data)) {}

  void Write(const void* buffer, size_t size, size_t* written) override {
    if (!Source.Check(!flushed_, "Data->OpenedFilesNum", 1560))
      return ReplaceError(OutOfOrderError(Source.Tag("Write", 1561)));

    std::span rest(static_cast<const uint8_t*>(buffer), size);
    while (!rest.empty() && !failure_.Failed()) {
      const size_t count = std::min(rest.size(), BlockSize - gathered_);
      std::copy_n(rest.data(), count, block_.get() + gathered_);
      gathered_ += count;
      rest = rest.subspan(count);
      if (gathered_ == BlockSize)
        SubmitGathered();
    }
    ReplaceError(failure_);
    if (written && !Failed())
      *written = size;
  }

  void Flush() override {
    const Common::ScopedLock lock(data_->Mutex);
    if (!Source.Check(!flushed_, "!Data->OpenedFilesNum", 1578))
      return StoreError(OutOfOrderError(Source.Tag("Flush", 1579)));
    flushed_ = true;
    --data_->OpenedFilesNum;

    if (gathered_ != 0)
      SubmitGathered();
    ReplaceError(data_->Perform([this] { return data_->EndEntry(crc_, size_); }));
    // Blocks of a failed entry may still be on their way, and the output is the caller's again after this.
    if (Failed())
      data_->Compressor->Stop();
  }

private:
  void SubmitGathered() {
    const size_t count = std::exchange(gathered_, 0);
    crc_ = static_cast<uint32_t>(crc32_z(crc_, block_.get(), count));
    size_ += count;

    const Common::ScopedLock lock(data_->Mutex);
    ZipCompressor& compressor = *data_->Compressor;
    failure_ = data_->Perform([&] { return compressor.Compress(compressor.CreateData(block_.get(), count)); });
  }

  const std::shared_ptr<InnerData> data_;

  // These belong to the entry's one writer, and need no lock.
  const std::unique_ptr<uint8_t[]> block_ = std::make_unique_for_overwrite<uint8_t[]>(BlockSize);
  size_t gathered_ = 0;
  uint32_t crc_ = 0;
  uint64_t size_ = 0;
  Common::Error failure_; // The archive's, as of the last block.
  bool flushed_ = false;
};

class ZippedORootDirectoryImpl final : public ZippedODirectory {
public:
  explicit ZippedORootDirectoryImpl(std::shared_ptr<InnerData> data) : data_(std::move(data)) {}

  std::unique_ptr<ZippedODirectory> CreateDir(const ZippedItemInfo& item) override;

  std::unique_ptr<o_file> CreateFile(const ZippedItemInfo& item) override {
    const Common::ScopedLock lock(data_->Mutex);
    if (!CheckNoOpenEntry(1619))
      return nullptr;
    auto file = std::make_unique<ZippedOFileImpl>(data_);
    ReplaceError(data_->BeginEntry(EntryOf(item, false)));
    if (Failed())
      return nullptr;
    ++data_->OpenedFilesNum;
    return file;
  }

  void Flush() override {
    const Common::ScopedLock lock(data_->Mutex);
    if (!CheckNoOpenEntry(1660))
      return ReplaceError(OutOfOrderError(Source.Tag("Flush", 1661)));

    if (Source.Check(!std::exchange(data_->Finished, true), "!Data->Finished", 1663)) {
      o_file* const output = data_->Output;
      const Common::Error compressorError = data_->Compressor->Stop();
      data_->Perform([&] { return compressorError; });
      data_->Perform([&] { return data_->Formatter.WriteCentralDirectory(output); });
      data_->Perform([&] { return data_->Formatter.WriteEndRecords(output, data_->Comment); });
      data_->Perform([&] {
        output->Flush();
        return output->TakeLastError();
      });
    }
    ReplaceError(data_->Failure);
  }

private:
  // A record written now would land inside the open entry's data.
  bool CheckNoOpenEntry(int line) const {
    return Source.Check(data_->OpenedFilesNum == 0, "!Data->OpenedFilesNum", line);
  }

  const std::shared_ptr<InnerData> data_;
};

class ZippedODirectoryImpl final : public ZippedODirectory {
public:
  ZippedODirectoryImpl(std::u16string path, std::shared_ptr<InnerData> data)
      : path_(std::move(path)), root_(std::move(data)) {}

  std::unique_ptr<ZippedODirectory> CreateDir(const ZippedItemInfo& item) override {
    auto directory = root_.CreateDir(FromRoot(item));
    ReplaceError(root_.TakeLastError());
    return directory;
  }

  std::unique_ptr<o_file> CreateFile(const ZippedItemInfo& item) override {
    auto file = root_.CreateFile(FromRoot(item));
    ReplaceError(root_.TakeLastError());
    return file;
  }

  void Flush() override {
    Source.Report("false", 1678);
    ReplaceError(FileSystem::MakeError(Errors::NotSupported, Source.Tag("Flush", 1679)));
  }

private:
  ZippedItemInfo FromRoot(ZippedItemInfo item) const {
    item.name.insert(0, path_);
    return item;
  }

  const std::u16string path_;
  ZippedORootDirectoryImpl root_;
};

std::unique_ptr<ZippedODirectory> ZippedORootDirectoryImpl::CreateDir(const ZippedItemInfo& item) {
  const Common::ScopedLock lock(data_->Mutex);
  if (!CheckNoOpenEntry(1640))
    return nullptr;
  const ZipEntryInfo entry = EntryOf(item, true);
  ReplaceError(data_->BeginEntry(entry));
  if (Failed())
    return nullptr;
  ReplaceError(data_->Perform([this] { return data_->Formatter.WriteDataDescriptor(data_->Output, 0, 0, 0); }));
  return std::make_unique<ZippedODirectoryImpl>(entry.name, data_);
}

} // namespace

std::unique_ptr<ZippedODirectory> CreateZippedODirectory(o_file* output, uint32_t level, const char* comment,
                                                         const char* codePage, Common::Error* error) {
  std::unique_ptr<ZippedODirectory> root;
  Common::Error result;
  try {
    if (!Source.Check(output != nullptr, "Output", 244))
      throw FileSystem::MakeError(Errors::CreateFailed, Source.Tag("InnerData", 244));
    root = std::make_unique<ZippedORootDirectoryImpl>(std::make_shared<InnerData>(output, level, comment, codePage));
  } catch (const Common::Error& failure) {
    result = failure;
  }
  if (error)
    *error = result;
  return root;
}

} // namespace FileZ
