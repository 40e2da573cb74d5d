#include "core/backup/spill_file.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "core/common/random.h"
#include "core/common/source_file.h"
#include "core/common/text_encoding.h"

namespace backupmedia {
namespace {

constexpr Common::SourceFile Source{"archive_cache"};

std::u16string MakeTempName() {
  unsigned long long number = 0;
  Common::RandomBytes(&number, sizeof number);
  char name[32];
  std::snprintf(name, sizeof name, "cache-%llx.tmp", number);
  return Common::FromUtf8(name);
}

} // namespace

SpillFile::~SpillFile() {
  if (!tempFile_)
    return;
  // For a file system that does not remove an open file.
  tempFile_.reset();
  directory_->TakeLastError();
  directory_->Remove(tempName_.c_str());
}

uint64_t SpillFile::Append(uint64_t offset, std::span<const uint8_t> bytes) {
  const Extent extent = extents_.Allocate(bytes.size());
  if (!WriteAt(extent.position, bytes.first(extent.size))) {
    extents_.Free(extent);
    return 0;
  }
  if (!diskCache_.empty()) {
    auto& [lastOffset, last] = *diskCache_.rbegin();
    if (Source.Check(lastOffset + last.size == offset, "i->first + i->second.Size == saveOffset", 412) &&
        last.End() == extent.position) {
      last.size += extent.size;
      return extent.size;
    }
  }
  diskCache_.emplace(offset, extent);
  return extent.size;
}

bool SpillFile::ReadFromDisk(uint64_t offset, std::span<uint8_t> bytes) {
  if (bytes.empty())
    return true;
  auto range = diskCache_.upper_bound(offset);
  if (!Source.Check(range != diskCache_.begin(), "i != DiskCache.begin()", 431))
    return false;
  for (--range; !bytes.empty(); ++range) {
    if (!Source.Check(range != diskCache_.end(), "i != DiskCache.end()", 436) ||
        !Source.Check(range->first <= offset, "i->first <= offset", 437) ||
        !Source.Check(offset < range->first + range->second.size, "offset < i->first+i->second.Size", 438))
      return false;
    const uint64_t skipped = offset - range->first;
    const size_t count = std::min<uint64_t>(bytes.size(), range->second.size - skipped);
    if (!ReadAt(range->second.position + skipped, bytes.first(count)))
      return false;
    offset += count;
    bytes = bytes.subspan(count);
  }
  return true;
}

void SpillFile::ForgetBefore(uint64_t offset) {
  while (!diskCache_.empty() && diskCache_.begin()->first < offset) {
    auto range = diskCache_.extract(diskCache_.begin());
    Extent& extent = range.mapped();
    const uint64_t cut = std::min(extent.size, offset - range.key());
    extents_.Free({extent.position, cut});
    if (cut < extent.size) {
      range.key() = offset;
      extent = {extent.position + cut, extent.size - cut};
      diskCache_.insert(std::move(range));
    }
  }
}

void SpillFile::ForgetFrom(uint64_t offset) {
  while (!diskCache_.empty()) {
    const auto range = std::prev(diskCache_.end());
    Extent& extent = range->second;
    const uint64_t kept = offset - std::min(offset, range->first);
    if (kept >= extent.size)
      return;
    extents_.Free({extent.position + kept, extent.size - kept});
    extent.size = kept;
    if (kept == 0)
      diskCache_.erase(range);
  }
}

bool SpillFile::CreateFile() {
  if (!directory_ || !tempName_.empty())
    return false;
  tempName_ = MakeTempName();
  tempFile_.reset(creator_ ? creator_->Create(tempName_.c_str(), LockMode::WholeFile, nullptr)
                           : directory_->Create(tempName_.c_str(), LockMode::WholeFile, nullptr));
  if (tempFile_)
    directory_->Remove(tempName_.c_str());
  return tempFile_ != nullptr;
}

bool SpillFile::WriteAt(uint64_t position, std::span<const uint8_t> bytes) {
  if (!tempFile_ && !CreateFile())
    return false;
  tempFile_->Seek(static_cast<int64_t>(position));
  tempFile_->Write(bytes.data(), bytes.size());
  return Source.Check(!tempFile_->Failed(), "TempFile->Good()", 596);
}

bool SpillFile::ReadAt(uint64_t position, std::span<uint8_t> bytes) {
  if (!Source.Check(tempFile_ != nullptr, "TempFile != 0", 603))
    return false;
  tempFile_->Seek(static_cast<int64_t>(position));
  tempFile_->Read(bytes.data(), bytes.size());
  return Source.Check(!tempFile_->Failed(), "TempFile->Good()", 608);
}

} // namespace backupmedia
