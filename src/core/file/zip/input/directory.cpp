/*
 * Presents the central directories of ZIP archives as one tree of files and directories.
 * AddArchive registers a stream and walks its directory; onCentralDirectoryEntry reads a record
 * there, and AddItem enters it in a flat map from normalized path to item. Lookups go the other
 * way: OpenItem joins a name to the directory's key, finds the item and has it opened as a file,
 * directory or iterator. Opened directories hold a copy of the root that shares the map, so it
 * outlives the root it came from.
 */
#include "core/file/zip/input/directory.h"

#include <new>
#include <string_view>
#include <utility>

#include "core/common/text_encoding.h"
#include "core/common/unix/normalize_path.h"
#include "core/file/out_of_memory.h"
#include "core/file/zip/input/entry_file.h"
#include "core/file/zip/input/iterator.h"
#include "core/file/zip/input_tree.h"
#include "core/file/zip/records.h"
#include "core/include/file/error.h"

namespace FileZ {
namespace {

namespace Errors = FileSystem::Errors;
using FileSystem::CatchOutOfMemory;
using FileSystem::MakeError;
using namespace LowLevel;

// The key that `name` leads to from the directory with the key `base`.
std::u16string JoinKey(const std::u16string& base, const char16_t* name) {
  // The path is made absolute first, and its leading slash is dropped again at the end. The root
  // thus has the empty key, and the directory /a/b has the key a/b.
  std::string path = '/' + Common::ToUtf8(base);
  Common::NormalizePath(path, Common::ToUtf8(name).c_str());
  return Common::FromUtf8(path.c_str() + 1);
}

std::u16string AliasOf(const std::u16string& key, uint32_t partNumber) {
  return key + AliasSeparator + Common::FromUtf8(std::to_string(partNumber));
}

// Puts the item of a record under its key, which an earlier record may have taken. An entry that really has the
// alias for its name keeps it. Two directories are one directory; of any other two, neither is the one meant.
void EnterItem(ZippedItem& held, const ZippedItem& item) {
  // A synthetic item is a placeholder and gives way to whatever comes. An item that really has the
  // name replaces an alias; in the reverse case neither branch runs and the held item stays.
  if (held.synthetic || (held.alias && !item.alias)) {
    held = item;
  } else if (held.alias == item.alias) {
    // Once set, the mark stays. A file a and a directory a/ share the key a and make it ambiguous,
    // while two records for a/ do not. The later record is held either way.
    const bool ambiguous = held.ambiguous || !held.directory || !item.directory;
    held = item;
    held.ambiguous = ambiguous;
  }
}

// Null for no identifier, and for one of another file system.
const char16_t* PathOf(const file_identifier* id) {
  // The pointer belongs to the identifier and is good only as long as that lives.
  const auto* zipped = dynamic_cast<const ZippedItemIdentifier*>(id);
  return zipped ? zipped->Path().c_str() : nullptr;
}

// A directory below the root. Its item_ refers into the shared map, which root_ keeps alive.
class ZippedDirectory final : public ZippedDirectoryBase {
public:
  ZippedDirectory(ZippedItems::const_iterator item, std::unique_ptr<ZippedRootDirectory> root)
      : ZippedDirectoryBase(item->first), item_(item->second), root_(std::move(root)) {
    // Copy hands on the error of the root it was made from. It is dropped here, so that the new
    // directory starts without one.
    root_->TakeLastError();
  }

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

} // namespace

template <typename Result, typename Open>
Result* ZippedDirectoryBase::OpenItem(const char16_t* name, Open open) const {
  // A null or unknown name gives null and stores no error, so callers tell a missing item from a
  // failure by Failed().
  return CatchOutOfMemory(*this, TreeSource.Tag("OpenItem", 930), [&]() -> Result* {
    const ZippedItems& items = GetRootDirectory().GetZippedItems();
    const auto item = name ? items.find(JoinKey(key_, name)) : items.end();
    return item == items.end() ? nullptr : open(item);
  });
}

si_file* ZippedDirectoryBase::OpenFile(const char16_t* name, LockMode) {
  return OpenItem<si_file>(name, [&](auto item) { return OpenZippedFile(*this, item->second).release(); });
}

si_file* ZippedDirectoryBase::OpenFile(const iterator* item, LockMode lockMode) {
  const std::unique_ptr<file_identifier> id(item ? item->GetIdentifier() : nullptr);
  return OpenFile(id.get(), lockMode);
}

si_file* ZippedDirectoryBase::OpenFile(const file_identifier* id, LockMode lockMode) {
  return OpenFile(PathOf(id), lockMode);
}

si_dir* ZippedDirectoryBase::OpenDir(const char16_t* name) {
  return OpenItem<si_dir>(name, [&](auto item) -> si_dir* {
    std::unique_ptr<ZippedRootDirectory> root = GetRootDirectory().Copy();
    // Only the root's own item stays synthetic: AddItem turns away the empty key and marks what it
    // enters as not synthetic. The copy of the root is then itself the result.
    if (item->second.synthetic)
      return root.release();
    return new ZippedDirectory(item, std::move(root));
  });
}

si_dir* ZippedDirectoryBase::OpenDir(const iterator* item) {
  const char16_t* const name = item ? item->FileName() : nullptr;
  if (!name || !dynamic_cast<const ZippedDirIterator*>(item))
    return OpenDir(name);
  // By its whole path: the last name alone may be that of another item in this directory.
  const std::unique_ptr<file_identifier> id(item->GetIdentifier());
  return OpenDir(id.get());
}

si_dir* ZippedDirectoryBase::OpenDir(const file_identifier* id) { return OpenDir(PathOf(id)); }

si_dir* ZippedDirectoryBase::OpenParentDir(const char16_t** path) {
  if (!path || !*path)
    return nullptr;
  // With the key a and the path b/c this opens /a/b/c/.., which is a/b. Without the leading slash
  // OpenDir would join the key a second time.
  return CatchOutOfMemory(*this, TreeSource.Tag("OpenParentDir", 960),
                          [&] { return OpenDir((u'/' + JoinKey(key_, *path) + u"/..").c_str()); });
}

si_dir* ZippedDirectoryBase::OpenSpecialDir(SpecialDir id) {
  if (id == SpecialDir::ArchiveRoot)
    return OpenDir(u"/");
  ReplaceError(MakeError(Errors::NotSupported, TreeSource.Tag("OpenSpecialDir", 1373)));
  return nullptr;
}

i_dir::iterator* ZippedDirectoryBase::GetIterator() {
  // The dot is joined to key_ and so finds this directory's own item.
  return OpenItem<iterator>(u".", [&](auto item) { return new ZippedDirIterator(*this, item->first); });
}

i_dir::iterator* ZippedDirectoryBase::GetIterator(const char16_t* name) {
  return OpenItem<iterator>(name, [&](auto item) { return new ZippedSelfIterator(*this, item); });
}

i_dir::iterator* ZippedDirectoryBase::GetIterator(const file_identifier* id) { return GetIterator(PathOf(id)); }

i_dir::iterator* ZippedDirectoryBase::GetSelfIterator() {
  iterator* const self = GetIterator(u".");
  TreeSource.Check(self || Failed(), "it != GetRootDirectory()->GetZippedItems().end()", 995);
  return self;
}

DirLocation ZippedDirectoryBase::CompareLocation(const i_dir* other) const {
  const char16_t* const otherPath = other ? other->GetDirPath() : nullptr;
  // path_ ends in a slash, so /a/ is no prefix of /ab/. The root's path is empty and so a prefix
  // of any other. A directory above this one counts as Unrelated.
  if (!otherPath || !std::u16string_view(otherPath).starts_with(path_))
    return DirLocation::Unrelated;
  return path_ == otherPath ? DirLocation::Same : DirLocation::Below;
}

int32_t ZippedDirectoryBase::CompareIdentifiers(const file_identifier* left, const file_identifier* right) const {
  const char16_t* const leftPath = PathOf(left);
  const char16_t* const rightPath = PathOf(right);
  // An identifier without a path sorts before one that has a path, and two without are equal.
  if (!leftPath || !rightPath)
    return (leftPath ? 1 : 0) - (rightPath ? 1 : 0);
  return std::u16string_view(leftPath).compare(rightPath);
}

ZippedRootDirectory::ZippedRootDirectory(std::shared_ptr<CodepageConverter> converter, uint32_t partNumber)
    : ZippedDirectoryBase(u""), ZipParser(std::move(converter)), partNumber_(partNumber) {}

Common::Error ZippedRootDirectory::AddArchive(std::unique_ptr<ri_file> archive) {
  if (Common::Error error = CreateDataIfNeeded(); error.Failed())
    return error;
  ri_file* const stream = archive.get();
  // The stream goes in before the walk, since AddItem takes the last index for the archive being
  // read. If the walk fails, the stream stays, as do the items entered so far.
  data_->ownedStreams.push_back(std::move(archive));
  data_->streams.push_back(stream);
  return WalkCentralDirectory(*stream);
}

std::unique_ptr<ZippedRootDirectory> ZippedRootDirectory::Copy() const {
  auto copy = std::make_unique<ZippedRootDirectory>(converter_, partNumber_);
  copy->data_ = data_;
  copy->StoreError(LastError());
  return copy;
}

void ZippedRootDirectory::IOCTL(void* request) {
  if (CodeOfRequest(request) != IoctlCode::OpenZippedRootFile)
    return si_dir::IOCTL(request);
  auto& open = *static_cast<OpenZippedRootFileRequest*>(request);
  auto file = CatchOutOfMemory(*this, TreeSource.Tag("IOCTL", 1430), [&]() -> std::unique_ptr<si_file> {
    const auto item = data_->items.find(AliasOf({open.name, open.nameLength}, open.partNumber));
    // An entry that really bears this name may hold the key. It is not the file asked for, so the
    // answer is NotFound.
    if (item != data_->items.end() && item->second.alias)
      return OpenZippedFile(*this, item->second);
    ReplaceError(MakeError(Errors::NotFound, TreeSource.Tag("IOCTL", 1418)));
    return nullptr;
  });
  if (file)
    open.file = std::move(file);
}

Common::Error ZippedRootDirectory::onCentralDirectoryEntry(ri_file* stream, uint64_t& position) {
  if (!TreeSource.Check(data_ != nullptr, "Data", 1046))
    return MakeError(Errors::NotReady, TreeSource.Tag("onCentralDirectoryEntry", 1046));
  // The stream must already stand at position, the start of the record, because nothing seeks
  // before this read.
  CentralHeader header;
  stream->Read(&header, sizeof header);
  if (stream->Failed())
    return stream->TakeLastError();
  if (header.signature != CentralHeader::Signature)
    return MakeError(Errors::Corrupted, TreeSource.Tag("onCentralDirectoryEntry", 1161));

  std::u16string name;
  if (header.nameLength != 0) {
    if (Common::Error error = ReadName(stream, header.nameLength, (header.flags & Utf8Flag) != 0, name); error.Failed())
      return error;
  }
  if (name.empty())
    return MakeError(Errors::Corrupted, TreeSource.Tag("onCentralDirectoryEntry", 1158));

  if (Common::Error error = AddItem(name, position); error.Failed())
    return error;
  // Moves past the whole record, including its extra field and comment. This has to follow
  // AddItem, which keeps the position of the record's start, and after an error the position is
  // unchanged.
  position += sizeof header + header.nameLength + header.extraLength + header.commentLength;
  return {};
}

Common::Error ZippedRootDirectory::CreateDataIfNeeded() {
  try {
    if (!data_)
      data_ = std::make_shared<InnerData>();
    return {};
  } catch (const std::bad_alloc&) {
    return MakeError(Errors::OutOfMemory, TreeSource.Tag("CreateDataIfNeeded", 1176));
  }
}

// The key is made as a caller's name would be. So every listed name opens just its item, and none leads a walk of
// the tree back up. A directory may name the root, but a file cannot be it, no more than it can be nameless.
Common::Error ZippedRootDirectory::AddItem(const std::u16string& name, uint64_t position) {
  // Asked of the raw name, because the key has lost the slash at the end.
  const bool directory = name.ends_with(u'/');
  const std::u16string key = JoinKey(u"", name.c_str());
  if (key.empty())
    return directory ? Common::SuccessError : MakeError(Errors::Corrupted, TreeSource.Tag("AddItem", 1159));

  const Common::ScopedLock lock(data_->mutex);
  ZippedItem item{.synthetic = false,
                  .directory = directory,
                  .stream = static_cast<uint32_t>(data_->streams.size() - 1),
                  .recordPosition = position};
  EnterItem(data_->items[key], item);
  if (directory || key.find(u'/') != std::u16string::npos)
    return {};
  // A file at the top level gets a second entry: x.txt of part 2 is also held under AliasOf(x.txt,
  // 2), which is how IOCTL looks it up.
  item.alias = true;
  EnterItem(data_->items[AliasOf(key, partNumber_)], item);
  return {};
}

} // namespace FileZ
