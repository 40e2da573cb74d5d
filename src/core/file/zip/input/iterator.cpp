#include "core/file/zip/input/iterator.h"

#include <iterator>

#include "core/file/out_of_memory.h"
#include "core/file/zip/input_tree.h"
#include "core/include/file/error.h"

namespace FileZ {
namespace {

constexpr auto NoPosition = std::u16string::npos;

Common::Error EndOfListing(const char* function, uint32_t line) {
  return FileSystem::MakeError(FileSystem::Errors::EndOfData, TreeSource.Tag(function, line));
}

// The keys that begin with "a/" end before "a0".
ZippedItems::const_iterator EndOfDescendants(const ZippedItems& items, const std::u16string& key) {
  return key.empty() ? items.end() : items.lower_bound(key + static_cast<char16_t>(u'/' + 1));
}

} // namespace

ZippedDirIterator::ZippedDirIterator(const ZippedDirectoryBase& directory, const std::u16string& directoryKey)
    : ZippedItemInfoGatherer(directory), prefix_(directoryKey.empty() ? directoryKey : directoryKey + u'/') {
  if (Failed())
    return;
  current_ = Tree().items.upper_bound(prefix_);
  end_ = EndOfDescendants(Tree().items, directoryKey);
  FindChild("ZippedDirIterator", 756);
}

ZippedDirIterator::ZippedDirIterator(const ZippedDirectoryBase& directory, ZippedItems::const_iterator item)
    : ZippedItemInfoGatherer(directory) {
  if (Failed())
    return;
  current_ = item;
  end_ = std::next(item);
}

void ZippedDirIterator::Next() {
  if (Failed())
    return;
  if (current_ != end_)
    ++current_;
  stale_ = true;
  damaged_ = false;
  FindChild("Next", 768);
}

file_identifier* ZippedDirIterator::GetIdentifier() const {
  if (!CheckOnItem("GetIdentifier", 778))
    return nullptr;
  return FileSystem::CatchOutOfMemory(*this, TreeSource.Tag("GetIdentifier", 780),
                                      [&] { return new ZippedItemIdentifier(u'/' + current_->first); });
}

const char16_t* ZippedDirIterator::FileName() const {
  if (!CheckOnItem("FileName", 788))
    return nullptr;
  const std::u16string& key = current_->first;
  const size_t slash = key.rfind(u'/');
  return key.c_str() + (slash == NoPosition ? 0 : slash + 1);
}

ItemType ZippedDirIterator::FileType() const {
  if (!Load("FileType", 840) || (details_.attributes & DosDirectoryAttribute) == 0)
    return ItemType::File;
  if (current_->second.synthetic)
    return ZippedRootType;
  return current_->first.find(u'/') == NoPosition ? ZippedTopDirectoryType : ItemType::Directory;
}

void ZippedDirIterator::IOCTL(void* request) {
  if (CodeOfRequest(request) != IoctlCode::GetZippedItemInfo)
    iterator::IOCTL(request);
  else if (Load("IOCTL", 895))
    static_cast<ZippedItemInfoRequest*>(request)->info = InfoOf(current_->second);
}

void ZippedDirIterator::FindChild(const char* function, uint32_t line) {
  for (; current_ != end_; ++current_) {
    const std::u16string& key = current_->first;
    if (key.find(u'/', prefix_.size()) == NoPosition && key.find(AliasSeparator) == NoPosition)
      return;
  }
  StoreError(EndOfListing(function, line));
}

bool ZippedDirIterator::CheckOnItem(const char* function, uint32_t line) const {
  if (current_ != end_ && !Failed())
    return true;
  // The error of a damaged record stays, or the listing would seem to have come to its proper end.
  if (!damaged_)
    ReplaceError(EndOfListing(function, line));
  return false;
}

bool ZippedDirIterator::Load(const char* function, uint32_t line) const {
  if (!CheckOnItem(function, line))
    return false;
  if (stale_) {
    if (current_->second.synthetic)
      details_ = {.attributes = DosDirectoryAttribute};
    else
      StoreError(LoadExData(current_->second));
    stale_ = damaged_ = Failed();
  }
  return !Failed();
}

} // namespace FileZ
