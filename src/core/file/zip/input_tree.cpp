#include "core/file/zip/input_tree.h"

#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "core/common/text_encoding.h"
#include "core/common/unix/normalize_path.h"
#include "core/file/zip/input/entry_file.h"
#include "core/file/zip/input/iterator.h"
#include "core/file/zip/input/parser.h"
#include "core/file/zip/records.h"
#include "core/include/file/error.h"

namespace FileZ {
namespace {

namespace Errors = FileSystem::Errors;
using FileSystem::MakeError;
using namespace LowLevel;

// The key that `name` leads to from the directory with the key `base`.
std::u16string JoinKey(const std::u16string& base, const char16_t* name) {
  std::string path = '/' + Common::ToUtf8(base);
  Common::NormalizePath(path, Common::ToUtf8(name).c_str());
  return Common::FromUtf8(path.c_str() + 1);
}

std::u16string AliasOf(const std::u16string& key, uint32_t partNumber) {
  return key + AliasSeparator + Common::FromUtf8(std::to_string(partNumber));
}

// Null for no identifier, and for one of another file system.
const char16_t* PathOf(const file_identifier* id) {
  const auto* zipped = dynamic_cast<const ZippedItemIdentifier*>(id);
  return zipped ? zipped->Path().c_str() : nullptr;
}

class ZippedRootDirectory;

class ZippedDirectoryBase : public si_dir {
public:
  si_file* OpenFile(const char16_t* name, LockMode) override {
    const auto item = Find(name);
    return Exists(item) ? OpenZippedFile(tree_, item->second).release() : nullptr;
  }

  si_file* OpenFile(const iterator* item, LockMode lockMode) override {
    const std::unique_ptr<file_identifier> id(item ? item->GetIdentifier() : nullptr);
    return OpenFile(id.get(), lockMode);
  }

  si_file* OpenFile(const file_identifier* id, LockMode lockMode) override { return OpenFile(PathOf(id), lockMode); }

  si_dir* OpenDir(const char16_t* name) override { return OpenItem(Find(name)); }

  si_dir* OpenDir(const iterator* item) override {
    if (const auto* zipped = dynamic_cast<const ZippedDirIterator*>(item)) {
      const std::u16string* key = zipped->Key();
      return key ? OpenItem(tree_->items.find(*key)) : nullptr;
    }
    return item ? OpenDir(item->FileName()) : nullptr;
  }

  si_dir* OpenDir(const file_identifier* id) override { return OpenDir(PathOf(id)); }

  si_dir* OpenParentDir(const char16_t** path) override {
    return path && *path ? OpenItem(tree_->items.find(JoinKey(JoinKey(key_, *path), u".."))) : nullptr;
  }

  si_dir* OpenSpecialDir(SpecialDir id) override {
    if (id == SpecialDir::ArchiveRoot)
      return OpenDir(u"/");
    ReplaceError(MakeError(Errors::NotSupported, TreeSource.Tag("OpenSpecialDir", 1373)));
    return nullptr;
  }

  iterator* GetIterator() override { return new ZippedDirIterator(tree_, key_); }

  iterator* GetIterator(const char16_t* name) override {
    const auto item = Find(name);
    return Exists(item) ? new ZippedSelfIterator(tree_, item) : nullptr;
  }

  iterator* GetIterator(const file_identifier* id) override { return GetIterator(PathOf(id)); }

  iterator* GetSelfIterator() override {
    iterator* const self = GetIterator(u".");
    TreeSource.Check(self != nullptr, "it != GetRootDirectory()->GetZippedItems().end()", 995);
    return self;
  }

  const char16_t* GetDirPath() const override { return path_.c_str(); }

  DirLocation CompareLocation(const i_dir* other) const override {
    const char16_t* const otherPath = other ? other->GetDirPath() : nullptr;
    if (!otherPath || !std::u16string_view(otherPath).starts_with(path_))
      return DirLocation::Unrelated;
    return path_ == otherPath ? DirLocation::Same : DirLocation::Below;
  }

  int32_t CompareIdentifiers(const file_identifier* left, const file_identifier* right) const override {
    const char16_t* const leftPath = PathOf(left);
    const char16_t* const rightPath = PathOf(right);
    if (!leftPath || !rightPath)
      return (leftPath ? 1 : 0) - (rightPath ? 1 : 0);
    return std::u16string_view(leftPath).compare(rightPath);
  }

  bool IsSeparator(char16_t c) const override { return c == u'/'; }
  char16_t GetSeparator() const override { return u'/'; }

  virtual const ZippedRootDirectory& GetRootDirectory() const = 0;

protected:
  ZippedDirectoryBase(std::shared_ptr<InputTreeData> tree, const std::u16string& key)
      : tree_(std::move(tree)), key_(key), path_(key.empty() ? key : u'/' + key + u'/') {}

  bool Exists(ZippedItems::const_iterator item) const { return item != tree_->items.end(); }

  const std::shared_ptr<InputTreeData> tree_;
  const std::u16string key_;

private:
  ZippedItems::const_iterator Find(const char16_t* name) const {
    return name ? tree_->items.find(JoinKey(key_, name)) : tree_->items.end();
  }

  si_dir* OpenItem(ZippedItems::const_iterator item) const;

  const std::u16string path_;
};

class ZippedRootDirectory final : public ZippedDirectoryBase, public ZipParser {
public:
  ZippedRootDirectory(std::shared_ptr<InputTreeData> tree, std::shared_ptr<CodepageConverter> converter)
      : ZippedDirectoryBase(std::move(tree), u""), ZipParser(std::move(converter)) {}

  std::unique_ptr<ZippedRootDirectory> Copy() const {
    auto copy = std::make_unique<ZippedRootDirectory>(tree_, converter_);
    copy->StoreError(LastError());
    return copy;
  }

  const ZippedRootDirectory& GetRootDirectory() const override { return *this; }

  void IOCTL(void* request) override {
    if (CodeOfRequest(request) != IoctlCode::OpenZippedRootFile)
      return si_dir::IOCTL(request);
    auto& open = *static_cast<OpenZippedRootFileRequest*>(request);
    const auto item = tree_->items.find(AliasOf({open.name, open.nameLength}, open.partNumber));
    if (Exists(item) && item->second.alias)
      open.file = OpenZippedFile(tree_, item->second);
    else
      ReplaceError(MakeError(Errors::NotFound, TreeSource.Tag("IOCTL", 1418)));
  }

  Common::Error onCentralDirectoryEntry(ri_file* stream, uint64_t& position) override {
    CentralHeader header;
    stream->Read(&header, sizeof header);
    if (stream->Failed())
      return stream->TakeLastError();
    if (header.signature != CentralHeader::Signature)
      return MakeError(Errors::Corrupted, TreeSource.Tag("onCentralDirectoryEntry", 1161));

    std::u16string name;
    if (header.nameLength != 0) {
      if (Common::Error error = ReadName(stream, header.nameLength, (header.flags & Utf8Flag) != 0, name);
          error.Failed())
        return error;
    }
    if (name.empty())
      return MakeError(Errors::Corrupted, TreeSource.Tag("onCentralDirectoryEntry", 1158));

    AddItem(name, position);
    position += sizeof header + header.nameLength + header.extraLength + header.commentLength;
    return {};
  }

private:
  static constexpr uint32_t PartNumber = 0;

  // The key is made as a caller's name would be. So every listed name opens just its item, and none leads a walk of
  // the tree back up.
  void AddItem(const std::u16string& name, uint64_t position) {
    const std::u16string key = JoinKey(u"", name.c_str());
    if (key.empty())
      return;

    const Common::ScopedLock lock(tree_->mutex);
    ZippedItem item{
        .synthetic = false, .stream = static_cast<uint32_t>(tree_->streams.size() - 1), .recordPosition = position};
    tree_->items[key] = item;
    if (name.ends_with(u'/') || key.find(u'/') != std::u16string::npos)
      return;
    // An entry that really has the alias for its name keeps it.
    item.alias = true;
    if (ZippedItem& held = tree_->items[AliasOf(key, PartNumber)]; held.synthetic || held.alias)
      held = item;
  }
};

class ZippedDirectory final : public ZippedDirectoryBase {
public:
  ZippedDirectory(std::shared_ptr<InputTreeData> tree, ZippedItems::const_iterator item,
                  std::unique_ptr<ZippedRootDirectory> root)
      : ZippedDirectoryBase(std::move(tree), item->first), item_(item->second), root_(std::move(root)) {}

  const ZippedRootDirectory& GetRootDirectory() const override { return *root_; }

  void IOCTL(void* request) override {
    if (CodeOfRequest(request) == IoctlCode::GetZippedItemInfo)
      static_cast<ZippedItemInfoRequest*>(request)->info = item_.stream;
    else
      si_dir::IOCTL(request);
  }

private:
  const ZippedItem& item_;
  const std::unique_ptr<ZippedRootDirectory> root_;
};

si_dir* ZippedDirectoryBase::OpenItem(ZippedItems::const_iterator item) const {
  if (!Exists(item))
    return nullptr;
  std::unique_ptr<ZippedRootDirectory> root = GetRootDirectory().Copy();
  if (item->second.synthetic)
    return root.release();
  root->TakeLastError();
  return new ZippedDirectory(tree_, item, std::move(root));
}

} // namespace

std::unique_ptr<si_dir> OpenZippedDirectory(std::unique_ptr<ri_file> archive, const char* codePage,
                                            Common::Error& error) {
  try {
    if (!TreeSource.Check(archive != nullptr, "archive", 1170))
      throw MakeError(Errors::OpenFailed, TreeSource.Tag("OpenZippedDirectory", 1171));
    const auto tree = std::make_shared<InputTreeData>();
    ri_file& stream = *tree->streams.emplace_back(std::move(archive));
    auto root = std::make_unique<ZippedRootDirectory>(tree, std::make_shared<CodepageConverter>(codePage));
    error = root->WalkCentralDirectory(stream);
    if (!error.Failed())
      return root;
  } catch (const Common::Error& failure) {
    error = failure;
  } catch (const std::bad_alloc&) {
    error = MakeError(Errors::OutOfMemory, TreeSource.Tag("CreateDataIfNeeded", 1176));
  }
  return nullptr;
}

} // namespace FileZ
