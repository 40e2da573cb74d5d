#include "core/backup/archive_cache.h"

#include <algorithm>
#include <cstring>

#include "core/backup/alignment.h"
#include "core/common/source_file.h"

namespace {

using backupmedia::AlignDown;
using backupmedia::AlignmentSlack;
using backupmedia::AlignUp;

constexpr Common::SourceFile Source{"archive_cache"};

} // namespace

class ArchiveCache::InvariantGuard : Common::NonCopyable {
public:
  explicit InvariantGuard(const ArchiveCache& cache) : cache_(cache) { cache_.CheckInvariants(); }
  ~InvariantGuard() { cache_.CheckInvariants(); }

private:
  const ArchiveCache& cache_;
};

ArchiveCache::ArchiveCache(uint32_t bufferSize, std::unique_ptr<rio_dir> tempDirectory,
                           backupmedia::FileFactory* creator, uint32_t ioAlignment)
    : bufferSize_(bufferSize), ioAlignment_(ioAlignment),
      maxUnsaved_(static_cast<uint32_t>(AlignDown(bufferSize, ioAlignment))),
      storage_(std::make_unique_for_overwrite<uint8_t[]>(size_t{bufferSize} + ioAlignment - 1)),
      buffer_(storage_.get() + AlignmentSlack(storage_.get(), ioAlignment)), spill_(std::move(tempDirectory), creator) {
}

bool ArchiveCache::Append(const void* data, uint32_t size) {
  uint8_t* const target = Extend(size);
  if (!target)
    return false;
  std::copy_n(static_cast<const uint8_t*>(data), size, target);
  return true;
}

uint8_t* ArchiveCache::Extend(uint32_t size) {
  const InvariantGuard guard(*this);
  // The new bytes share their first block with the stream's end.
  if (!Source.Check(End() - BlockStart(End()) + size <= maxUnsaved_, "size <= MaxUnsaved", 96))
    return nullptr;

  if (BlockStart(diskLastOffset_) < diskLastOffset_) {
    if (!Load(FirstUnsaved(), End()))
      return nullptr;
    UnsaveLastBlock();
  }

  const uint64_t saveBefore = std::max(BlockEnd(End() + size), offset_ + maxUnsaved_) - maxUnsaved_;
  if (diskLastOffset_ < saveBefore && !Save(saveBefore))
    return nullptr;

  if (MemoryEnd() != End())
    EmptyWindow(End());
  if (uint64_t{alignment_} + memorySize_ + size > bufferSize_) {
    if (uint64_t{memorySize_} + size > bufferSize_)
      CutWindow(FirstUnsaved(), End());
    MoveWindow(0);
  }

  uint8_t* const target = buffer_ + alignment_ + memorySize_;
  totalSize_ += size;
  memorySize_ += size;
  return target;
}

uint8_t* ArchiveCache::Access(uint64_t offset, uint32_t extraSize, uint32_t alignment) {
  const InvariantGuard guard(*this);
  if (!Source.Check(offset >= offset_, "offset >= Offset", 171) ||
      !Source.Check(offset < End(), "offset < Offset + TotalSize", 172) ||
      !Source.Check(alignment != 0, "alignment != 0", 173) ||
      !Source.Check((alignment & (alignment - 1)) == 0, "(alignment & (alignment-1)) == 0", 174) ||
      !Source.Check(uint64_t{extraSize} + alignment < maxUnsaved_, "extraSize+alignment < MaxUnsaved", 175))
    return nullptr;

  // The lowest position in the buffer that suits the byte at `offset` when the window starts at `from`.
  const uint64_t lowest = uint64_t{AlignmentSlack(buffer_, alignment)} + extraSize;
  const auto positionFor = [&](uint64_t from) {
    return lowest + AlignUp(std::max(offset - from, lowest) - lowest, alignment);
  };
  const auto suits = [&](uint64_t position) { return position >= lowest && (position - lowest) % alignment == 0; };
  const auto position = [&] { return alignment_ + (offset - memoryOffset_); };

  uint64_t from = offset;
  uint64_t to = std::min({End(), offset + (bufferSize_ - lowest), BlockStart(offset) + maxUnsaved_});
  if (memoryOffset_ <= from && to <= MemoryEnd() && suits(position()))
    return buffer_ + position() - extraSize;

  // Unsaved bytes stay in the window if there is room for them, and are saved otherwise.
  if (diskLastOffset_ < End()) {
    const uint64_t first = std::min(offset, FirstUnsaved());
    if (positionFor(first) + (End() - offset) <= bufferSize_ && BlockEnd(End()) - BlockStart(first) <= maxUnsaved_) {
      from = first;
      to = End();
    } else if (!Save(End())) {
      return nullptr;
    }
  }
  if (!Load(from, to))
    return nullptr;

  CutWindow(from, to);
  if (!Source.Check(positionFor(from) + (to - offset) <= bufferSize_, "before > BufferSize-available", 283))
    return nullptr;
  MoveWindow(positionFor(from) - (offset - from));
  Source.Check(suits(position()), "Aligned(result, alignment)", 296);
  return buffer_ + position() - extraSize;
}

void ArchiveCache::Release(uint64_t size) {
  const InvariantGuard guard(*this);
  if (!Source.Check(size <= totalSize_, "size <= TotalSize", 142))
    return;
  offset_ += size;
  totalSize_ -= size;
  diskLastOffset_ = std::max(diskLastOffset_, offset_);
  if (offset_ <= MemoryEnd())
    CutWindow(offset_, MemoryEnd());
  else
    EmptyWindow(End());
  spill_.ForgetBefore(BlockStart(offset_));
}

bool ArchiveCache::Save(uint64_t offset) {
  const InvariantGuard guard(*this);
  Source.Check(diskLastOffset_ < offset, "DiskLastOffset < offset", 341);
  if (!Source.Check(offset <= End(), "offset <= Offset+TotalSize", 342))
    return false;

  while (diskLastOffset_ < offset) {
    UnsaveLastBlock();
    const uint64_t start = BlockStart(diskLastOffset_);
    const uint64_t size = BlockEnd(End()) - start;

    // The blocks go out of the buffer as they lie, so they must lie whole and aligned.
    const uint64_t lead = diskLastOffset_ - start;
    uint64_t position = alignment_ + (diskLastOffset_ - memoryOffset_);
    if (position % ioAlignment_ != lead || position - lead + size > bufferSize_) {
      CutWindow(diskLastOffset_, End());
      MoveWindow(lead);
      position = lead;
    }
    const std::span blocks(buffer_ + position - lead, size);
    std::ranges::fill(blocks.first(lead), 0);
    std::ranges::fill(blocks.subspan(End() - start), 0);

    const uint64_t saved = spill_.Append(start, blocks);
    if (saved == 0)
      return false;
    diskLastOffset_ = std::min(start + saved, End());
  }
  return true;
}

uint64_t ArchiveCache::BlockStart(uint64_t offset) const { return AlignDown(offset, ioAlignment_); }

uint64_t ArchiveCache::BlockEnd(uint64_t offset) const { return AlignUp(offset, ioAlignment_); }

uint64_t ArchiveCache::FirstUnsaved() const { return std::max(BlockStart(diskLastOffset_), offset_); }

void ArchiveCache::CheckInvariants() const {
  Source.Check(offset_ <= memoryOffset_, "Offset <= MemoryOffset", 71);
  Source.Check(memoryOffset_ <= diskLastOffset_, "MemoryOffset <= DiskLastOffset", 72);
  Source.Check(diskLastOffset_ <= End(), "DiskLastOffset <= Offset+TotalSize", 73);
  Source.Check(MemoryEnd() <= End(), "MemoryOffset+MemorySize <= Offset+TotalSize", 74);
  Source.Check(diskLastOffset_ == End() || MemoryEnd() == End(),
               "DiskLastOffset == Offset+TotalSize || MemoryOffset+MemorySize == Offset+TotalSize", 75);
  Source.Check(uint64_t{alignment_} + memorySize_ <= bufferSize_, "Alignment+MemorySize <= BufferSize", 76);
  Source.Check(BlockEnd(End()) - BlockStart(diskLastOffset_) <= maxUnsaved_,
               "AlignUp(Offset+TotalSize)-AlignDown(DiskLastOffset) <= MaxUnsaved", 77);
}

// The block must be in the window.
void ArchiveCache::UnsaveLastBlock() {
  diskLastOffset_ = FirstUnsaved();
  spill_.ForgetFrom(BlockStart(diskLastOffset_));
}

// Makes the window cover a range that includes all unsaved bytes and whose blocks fit the buffer.
bool ArchiveCache::Load(uint64_t from, uint64_t to) {
  if (from == to || (memoryOffset_ <= from && to <= MemoryEnd()))
    return true;

  // The window keeps no part of a block that is read, so a failed read leaves it intact.
  const uint64_t base = BlockStart(from);
  const uint64_t keepFrom = memoryOffset_ <= from ? from : BlockEnd(memoryOffset_);
  const uint64_t keepTo = to <= MemoryEnd() ? to : BlockStart(MemoryEnd());
  const auto read = [&](uint64_t first, uint64_t last) {
    return first == last || spill_.ReadFromDisk(BlockStart(first), {buffer_ + (BlockStart(first) - base),
                                                                    BlockEnd(last) - BlockStart(first)});
  };
  if (keepFrom < keepTo) {
    CutWindow(keepFrom, keepTo);
    MoveWindow(keepFrom - base);
    if (!read(from, keepFrom) || !read(keepTo, to))
      return false;
  } else {
    EmptyWindow(from);
    if (!read(from, to))
      return false;
  }
  memoryOffset_ = from;
  alignment_ = static_cast<uint32_t>(from - base);
  memorySize_ = static_cast<uint32_t>(to - from);
  return true;
}

// Narrows the window to a range that meets it. No byte moves.
void ArchiveCache::CutWindow(uint64_t from, uint64_t to) {
  from = std::max(from, memoryOffset_);
  to = std::min(to, MemoryEnd());
  alignment_ += static_cast<uint32_t>(from - memoryOffset_);
  memoryOffset_ = from;
  memorySize_ = static_cast<uint32_t>(to - from);
}

void ArchiveCache::MoveWindow(uint64_t position) {
  std::memmove(buffer_ + position, buffer_ + alignment_, memorySize_);
  alignment_ = static_cast<uint32_t>(position);
}

void ArchiveCache::EmptyWindow(uint64_t offset) {
  memoryOffset_ = offset;
  alignment_ = 0;
  memorySize_ = 0;
}
