#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/file/zip/input/parser.h"
#include "core/file/zip/tree_data.h"
#include "core/include/file/dir.h"

namespace FileZ {

class ZippedRootDirectory;

// What the root of a read tree and the directories below it do alike.
class ZippedDirectoryBase : public si_dir {
public:
  si_file* OpenFile(const char16_t* name, LockMode lockMode) override;
  si_file* OpenFile(const iterator* item, LockMode lockMode) override;
  si_file* OpenFile(const file_identifier* id, LockMode lockMode) override;

  si_dir* OpenDir(const char16_t* name) override;
  si_dir* OpenDir(const iterator* item) override;
  si_dir* OpenDir(const file_identifier* id) override;
  si_dir* OpenParentDir(const char16_t** path) override;
  si_dir* OpenSpecialDir(SpecialDir id) override;

  iterator* GetIterator() override;
  iterator* GetIterator(const char16_t* name) override;
  iterator* GetIterator(const file_identifier* id) override;
  iterator* GetSelfIterator() override;

  const char16_t* GetDirPath() const override { return path_.c_str(); }
  DirLocation CompareLocation(const i_dir* other) const override;
  int32_t CompareIdentifiers(const file_identifier* left, const file_identifier* right) const override;

  bool IsSeparator(char16_t c) const override { return c == u'/'; }
  char16_t GetSeparator() const override { return u'/'; }

  virtual const ZippedRootDirectory& GetRootDirectory() const = 0;

protected:
  explicit ZippedDirectoryBase(const std::u16string& key) : key_(key), path_(key.empty() ? key : u'/' + key + u'/') {}

private:
  // What `open` makes of the item that `name` leads to, or null when there is none.
  template <typename Result, typename Open>
  Result* OpenItem(const char16_t* name, Open open) const;

  const std::u16string key_;
  const std::u16string path_;
};

class ZippedRootDirectory final : public ZippedDirectoryBase, public LowLevel::ZipParser {
public:
  // The mutex is held while a stream is read or the count is changed. The streams and items are complete before the
  // tree is handed out, so looking them up takes no lock.
  struct InnerData : RootDirInnerDataBase {
    uint64_t openObjects = 0; // Files and iterators.
    std::vector<ri_file*> streams;
    std::vector<std::unique_ptr<file_object>> ownedStreams;
    ZippedItems items{{u"", ZippedItem{}}};
  };

  ZippedRootDirectory(std::shared_ptr<LowLevel::CodepageConverter> converter, uint32_t partNumber);

  // Takes in the items of an archive. Must have succeeded before any other operation.
  Common::Error AddArchive(std::unique_ptr<ri_file> archive);

  // Shares the tree's data, and starts with this root's error.
  std::unique_ptr<ZippedRootDirectory> Copy() const;

  InnerData& Data() const { return *data_; }
  const ZippedItems& GetZippedItems() const { return data_->items; }

  const ZippedRootDirectory& GetRootDirectory() const override { return *this; }
  void IOCTL(void* request) override;
  Common::Error onCentralDirectoryEntry(ri_file* stream, uint64_t& position) override;

private:
  Common::Error CreateDataIfNeeded();
  Common::Error AddItem(const std::u16string& name, uint64_t position);

  std::shared_ptr<InnerData> data_;
  const uint32_t partNumber_;
};

} // namespace FileZ
