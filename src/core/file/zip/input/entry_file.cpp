#include "core/file/zip/input/entry_file.h"

#include <zlib.h>

#include <algorithm>

#include "core/file/zip/input/archive_places.h"
#include "core/file/zip/input/decompressor.h"
#include "core/file/zip/input/item_info.h"
#include "core/file/zip/input_tree.h"
#include "core/file/zip/records.h"
#include "core/include/file/error.h"

namespace FileZ {
namespace {

namespace Errors = FileSystem::Errors;
using FileSystem::MakeError;
using namespace LowLevel;

class ZippedFile final : public si_file, ZippedItemInfoGatherer {
public:
  ZippedFile(const ZippedDirectoryBase& directory, const ZippedItem& item)
      : ZippedItemInfoGatherer(directory), item_(item) {
    failure_ = Failed() ? LastError() : Open();
    StoreError(failure_);
  }

  void Read(void* buffer, size_t size, size_t* read) override {
    *read = 0;
    if (!Usable())
      return;
    const size_t count = std::min<uint64_t>(size, details_.uncompressedSize - delivered_);
    if (count != 0)
      failure_ = Deliver(buffer, count);
    // With the last byte, not after it: a caller who knows the size does not ask again.
    if (!failure_.Failed() && delivered_ == details_.uncompressedSize)
      failure_ = Verify();
    if (Usable())
      *read = count;
  }

  void Rewind() override {
    if (!Failed() && decompressor_) {
      failure_ = decompressor_->Reset();
      delivered_ = 0;
      crc_ = 0;
    }
    StoreError(failure_);
  }

  uint64_t GetSize() override { return Usable() ? details_.uncompressedSize : 0; }

  void IOCTL(void* request) override {
    if (CodeOfRequest(request) != IoctlCode::GetZippedItemInfo)
      si_file::IOCTL(request);
    else if (Usable())
      static_cast<ZippedItemInfoRequest*>(request)->info = InfoOf(item_);
  }

private:
  bool Usable() const {
    StoreError(failure_);
    return !Failed();
  }

  Common::Error Open() {
    const Common::ScopedLock lock(Tree().mutex);
    if (Common::Error error = LoadExData(item_); error.Failed())
      return error;
    if (item_.stream >= Tree().streams.size())
      return MakeError(Errors::Corrupted, TreeSource.Tag("ZippedFile", 678));
    ri_file& stream = *Tree().streams[item_.stream];

    LocalHeader header;
    uint64_t position = 0;
    Common::Error error = LocateRange(stream, details_.disk, details_.headerOffset, sizeof header, position);
    if (!error.Failed())
      error = ReadAt(stream, position, &header, sizeof header);
    if (error.Failed())
      return error;
    if (header.signature != LocalHeader::Signature)
      return MakeError(Errors::Corrupted, TreeSource.Tag("ZippedFile", 666));
    if ((header.method != StoredMethod && header.method != DeflatedMethod) || (header.flags & EncryptedFlag) != 0)
      return MakeError(Errors::NotSupported, TreeSource.Tag("ZippedFile", 668));

    const uint64_t dataOffset = details_.headerOffset + sizeof header + header.nameLength + header.extraLength;
    error = LocateRange(stream, details_.disk, dataOffset, details_.compressedSize, position);
    if (!error.Failed()) {
      decompressor_ =
          CreateZipDecompressor(&stream, position, position + details_.compressedSize, header.method, &Tree().mutex);
    }
    return error;
  }

  Common::Error Deliver(void* buffer, size_t size) {
    size_t count = 0;
    if (Common::Error error = Unzip(buffer, size, count); error.Failed())
      return error;
    if (count != size)
      return MakeError(Errors::Corrupted, TreeSource.Tag("Read", 695));
    crc_ = static_cast<uint32_t>(crc32_z(crc_, static_cast<const Bytef*>(buffer), size));
    delivered_ += size;
    return {};
  }

  // The data must end where the central record says, and have its CRC.
  Common::Error Verify() {
    uint8_t surplus = 0;
    size_t count = 0;
    if (Common::Error error = Unzip(&surplus, 1, count); error.Failed())
      return error;
    if (count != 0 || crc_ != details_.crc)
      return MakeError(Errors::Corrupted, TreeSource.Tag("Read", 699));
    return {};
  }

  // The end of the data shows only in the count.
  Common::Error Unzip(void* buffer, size_t size, size_t& count) {
    const Common::Error error = decompressor_->Unzip(size, &count, buffer);
    return error.Code() == Errors::EndOfData ? Common::SuccessError : error;
  }

  const ZippedItem& item_;
  std::unique_ptr<ZipDecompressor> decompressor_; // Null when the item could not be opened.
  uint64_t delivered_ = 0;
  uint32_t crc_ = 0;
  Common::Error failure_; // Comes back when it is taken, so that reading on does not look like the end of the data.
};

} // namespace

std::unique_ptr<si_file> OpenZippedFile(const ZippedDirectoryBase& directory, const ZippedItem& item) {
  return std::make_unique<ZippedFile>(directory, item);
}

} // namespace FileZ
