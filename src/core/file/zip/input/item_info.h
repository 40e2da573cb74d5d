#pragma once

#include <cstdint>
#include <memory>

#include "core/file/zip/input/directory.h"

namespace FileZ {

// What a central record says of its item. Times are 0 when not known.
struct ZippedItemDetails {
  uint32_t disk = 0;         // The volume that holds the local header.
  uint64_t headerOffset = 0; // Within that volume.
  uint64_t compressedSize = 0;
  uint64_t uncompressedSize = 0;
  int64_t creationTime = 0;
  int64_t modificationTime = 0;
  int64_t accessTime = 0;
  uint32_t crc = 0;
  uint32_t attributes = 0; // DOS attributes.
};

// The DOS attributes, with the directory bit also where only the Unix mode says so.
uint32_t MapExternalAttributes(uint32_t external);

// The base of files and iterators: keeps their tree alive and reads the details of an item.
class ZippedItemInfoGatherer : public virtual file_object {
public:
  ~ZippedItemInfoGatherer() override;

protected:
  // Holds an error when it could not join the directory's tree, and must then leave the tree alone.
  explicit ZippedItemInfoGatherer(const ZippedDirectoryBase& directory) { CloneAndLockRoot(directory); }

  ZippedRootDirectory::InnerData& Tree() const { return root_->Data(); }

  // Fills `details_`. Const, because an iterator loads them when it is first asked.
  Common::Error LoadExData(const ZippedItem& item) const;

  // The answer to a ZippedItemInfoRequest, once the item's details are loaded.
  uint64_t InfoOf(const ZippedItem& item) const { return uint64_t{details_.crc} << 32 | item.stream; }

  mutable ZippedItemDetails details_;

private:
  void CloneAndLockRoot(const ZippedDirectoryBase& directory);

  std::unique_ptr<ZippedRootDirectory> root_;
};

} // namespace FileZ
