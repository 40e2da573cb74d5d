#pragma once

#include <string>
#include <utility>

#include "core/file/zip/input/item_info.h"
#include "core/include/file/dir.h"

namespace FileZ {

class ZippedItemIdentifier final : public file_identifier {
public:
  explicit ZippedItemIdentifier(std::u16string path) : path_(std::move(path)) {}

  file_identifier* Clone() const override { return new ZippedItemIdentifier(path_); }

  // From the root, with a leading '/'.
  const std::u16string& Path() const { return path_; }

private:
  const std::u16string path_;
};

// Over the items that lie directly in one directory, in the order of their keys.
class ZippedDirIterator : public i_dir::iterator, ZippedItemInfoGatherer {
public:
  ZippedDirIterator(const ZippedDirectoryBase& directory, const std::u16string& directoryKey);

  void Next() override;
  file_identifier* GetIdentifier() const override;
  using iterator::FileName;
  const char16_t* FileName() const override;
  const char16_t* ShortFileName() const override { return FileName(); }

  uint64_t Size() const override { return Load("Size", 803) ? details_.uncompressedSize : 0; }
  uint64_t SizeOnDisk() const override { return Load("SizeOnDisk", 814) ? details_.compressedSize : 0; }
  ItemType FileType() const override;
  int64_t ModificationTime() const override { return Load("ModificationTime", 851) ? details_.modificationTime : 0; }
  int64_t CreationTime() const override { return Load("CreationTime", 862) ? details_.creationTime : 0; }
  int64_t AccessTime() const override { return Load("AccessTime", 873) ? details_.accessTime : 0; }
  uint32_t DOSAttributes() const override { return Load("DOSAttributes", 884) ? details_.attributes : Unknown; }

  void IOCTL(void* request) override;

protected:
  ZippedDirIterator(const ZippedDirectoryBase& directory, ZippedItems::const_iterator item);

private:
  // Moves to the first child at or after the current position.
  void FindChild(const char* function, uint32_t line);

  // Both fail the iterator when they return false.
  bool CheckOnItem(const char* function, uint32_t line) const;
  bool Load(const char* function, uint32_t line) const;

  const std::u16string prefix_; // Of the children's keys.
  ZippedItems::const_iterator current_;
  ZippedItems::const_iterator end_;
  mutable bool stale_ = true;       // The details are not those of the current item.
  mutable bool damaged_ = Failed(); // They could not be loaded, or the tree could not be joined.
};

// On one item.
class ZippedSelfIterator final : public ZippedDirIterator {
public:
  ZippedSelfIterator(const ZippedDirectoryBase& directory, ZippedItems::const_iterator item)
      : ZippedDirIterator(directory, item) {}
};

} // namespace FileZ
