#include "core/file/zip/output_tree.h"

#include <zlib.h>

#include <algorithm>
#include <span>
#include <utility>

#include "core/file/zip/capture_error.h"
#include "core/file/zip/compressor.h"
#include "core/file/zip/formatter.h"
#include "core/file/zip/tree_data.h"
#include "core/include/file/error.h"

namespace FileZ {
namespace {

namespace Errors = FileSystem::Errors;
using LowLevel::ZipEntryInfo;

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

// Entry files and sub-directories each own a root of their own, which shares the tree's data but not its last error.
class ZippedORootDirectoryImpl final : public ZippedODirectory {
public:
  struct InnerData;

  explicit ZippedORootDirectoryImpl(std::shared_ptr<InnerData> data) : data_(std::move(data)) {
    TreeSource.Check(data_ != nullptr, "Data", 1553);
  }
  ZippedORootDirectoryImpl(const ZippedORootDirectoryImpl& other) : ZippedORootDirectoryImpl(other.data_) {
    StoreError(other.LastError());
  }

  std::unique_ptr<ZippedODirectory> CreateDir(const ZippedItemInfo& item) override;
  std::unique_ptr<o_file> CreateFile(const ZippedItemInfo& item) override;
  void Flush() override;

  InnerData& Data() const { return *data_; }

private:
  bool CheckNoOpenEntry(int line) const;

  const std::shared_ptr<InnerData> data_;
};

// The objects of the tree hold the mutex for whatever they do with it.
struct ZippedORootDirectoryImpl::InnerData : RootDirInnerDataBase {
  InnerData(o_file* archive, uint32_t level, const char* archiveComment, const char* codePage)
      : output(archive), formatter(level, codePage), compressor(CreateZipCompressor(archive, level)),
        comment(archiveComment) {
    TreeSource.Check(compressor != nullptr, "Compressor.get()", 246);
  }
  virtual ~InnerData() = default;

  // Runs a step that the archive cannot do without, unless one has failed before.
  template <typename Step>
  Common::Error Perform(Step step) {
    if (!failure.Failed())
      failure = CaptureError(TreeSource.Tag("Perform", 260), step);
    return failure;
  }

  Common::Error BeginEntry(ZipEntryInfo entry) {
    if (!TreeSource.Check(!finished, "!Data->Finished", 1610))
      return OutOfOrderError(TreeSource.Tag("BeginEntry", 1611));
    Common::Error refusal;
    Perform([&] {
      refusal = formatter.WriteLocalHeader(output, entry);
      return formatter.OutputFailed() ? refusal : Common::SuccessError;
    });
    return failure.Failed() ? failure : refusal;
  }

  Common::Error EndEntry(uint32_t crc, uint64_t size) {
    Common::Error error = compressor->Finish();
    if (!error.Failed())
      error = compressor->Reset();
    if (error.Failed())
      return error;
    const uint64_t start = std::exchange(entryStart, compressor->GetWrittenSize());
    return formatter.WriteDataDescriptor(output, crc, static_cast<int64_t>(entryStart - start),
                                         static_cast<int64_t>(size));
  }

  ZippedItems items; // Stays empty: a written tree looks nothing up.
  o_file* const output;
  LowLevel::ZipFormatter formatter;
  const std::unique_ptr<ZipCompressor> compressor;
  const std::string comment;
  uint32_t openedFilesNum = 0;
  uint64_t entryStart = 0; // The compressor's written size when the current entry began.
  bool finished = false;
  Common::Error failure; // The first loss of a byte.
};

class ZippedOFileImpl final : public o_file {
public:
  explicit ZippedOFileImpl(const ZippedORootDirectoryImpl& root) : root_(root) {}

  void Write(const void* buffer, size_t size, size_t* written) override {
    if (!TreeSource.Check(!flushed_, "Data->OpenedFilesNum", 1560))
      return ReplaceError(OutOfOrderError(TreeSource.Tag("Write", 1561)));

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
    const Common::ScopedLock lock(data_.mutex);
    if (!TreeSource.Check(!flushed_, "!Data->OpenedFilesNum", 1578))
      return StoreError(OutOfOrderError(TreeSource.Tag("Flush", 1579)));
    flushed_ = true;
    --data_.openedFilesNum;

    if (gathered_ != 0)
      SubmitGathered();
    ReplaceError(data_.Perform([this] { return data_.EndEntry(crc_, size_); }));
    // Blocks of a failed entry may still be on their way, and the output is the caller's again after this.
    if (Failed())
      data_.compressor->Stop();
  }

private:
  void SubmitGathered() {
    const size_t count = std::exchange(gathered_, 0);
    crc_ = static_cast<uint32_t>(crc32_z(crc_, block_.get(), count));
    size_ += count;

    const Common::ScopedLock lock(data_.mutex);
    ZipCompressor& compressor = *data_.compressor;
    failure_ = data_.Perform([&] { return compressor.Compress(compressor.CreateData(block_.get(), count)); });
  }

  const ZippedORootDirectoryImpl root_;
  ZippedORootDirectoryImpl::InnerData& data_ = root_.Data();

  // These belong to the entry's one writer, and need no lock.
  const std::unique_ptr<uint8_t[]> block_ = std::make_unique_for_overwrite<uint8_t[]>(BlockSize);
  size_t gathered_ = 0;
  uint32_t crc_ = 0;
  uint64_t size_ = 0;
  Common::Error failure_; // The archive's, as of the last block.
  bool flushed_ = false;
};

class ZippedODirectoryImpl final : public ZippedODirectory {
public:
  ZippedODirectoryImpl(std::u16string path, const ZippedORootDirectoryImpl& root)
      : path_(std::move(path)), root_(root) {}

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
    TreeSource.Report("false", 1678);
    ReplaceError(FileSystem::MakeError(Errors::NotSupported, TreeSource.Tag("Flush", 1679)));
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
  const Common::ScopedLock lock(data_->mutex);
  if (!CheckNoOpenEntry(1640))
    return nullptr;
  const ZipEntryInfo entry = EntryOf(item, true);
  ReplaceError(data_->BeginEntry(entry));
  if (Failed())
    return nullptr;
  ReplaceError(data_->Perform([this] { return data_->formatter.WriteDataDescriptor(data_->output, 0, 0, 0); }));
  return std::make_unique<ZippedODirectoryImpl>(entry.name, *this);
}

std::unique_ptr<o_file> ZippedORootDirectoryImpl::CreateFile(const ZippedItemInfo& item) {
  const Common::ScopedLock lock(data_->mutex);
  if (!CheckNoOpenEntry(1619))
    return nullptr;
  auto file = std::make_unique<ZippedOFileImpl>(*this);
  ReplaceError(data_->BeginEntry(EntryOf(item, false)));
  if (Failed())
    return nullptr;
  ++data_->openedFilesNum;
  return file;
}

void ZippedORootDirectoryImpl::Flush() {
  const Common::ScopedLock lock(data_->mutex);
  if (!CheckNoOpenEntry(1660))
    return ReplaceError(OutOfOrderError(TreeSource.Tag("Flush", 1661)));

  if (TreeSource.Check(!std::exchange(data_->finished, true), "!Data->Finished", 1663)) {
    o_file* const output = data_->output;
    Common::Error compressorError = data_->compressor->Stop();
    data_->Perform([&] { return std::move(compressorError); });
    data_->Perform([&] { return data_->formatter.WriteCentralDirectory(output); });
    data_->Perform([&] { return data_->formatter.WriteEndRecords(output, data_->comment); });
    data_->Perform([&] {
      output->Flush();
      return output->TakeLastError();
    });
  }
  ReplaceError(data_->failure);
}

// A record written now would land inside the open entry's data.
bool ZippedORootDirectoryImpl::CheckNoOpenEntry(int line) const {
  return TreeSource.Check(data_->openedFilesNum == 0, "!Data->OpenedFilesNum", line);
}

} // namespace

std::unique_ptr<ZippedODirectory> CreateZippedODirectory(o_file* output, uint32_t level, const char* comment,
                                                         const char* codePage, Common::Error* error) {
  std::unique_ptr<ZippedODirectory> root;
  Common::Error result;
  try {
    if (!TreeSource.Check(output != nullptr, "Output", 244))
      throw FileSystem::MakeError(Errors::CreateFailed, TreeSource.Tag("InnerData", 244));
    root = std::make_unique<ZippedORootDirectoryImpl>(
        std::make_shared<ZippedORootDirectoryImpl::InnerData>(output, level, comment, codePage));
  } catch (const Common::Error& failure) {
    result = failure;
  }
  if (error)
    *error = result;
  return root;
}

} // namespace FileZ
