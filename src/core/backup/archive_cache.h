#pragma once

#include <cstdint>
#include <memory>

#include "core/backup/spill_file.h"
#include "core/common/non_copyable.h"

// The tail of an append-only stream: bytes come in at the end and are released at the front. One window of them
// lies in a buffer of fixed size; what must leave it before its release goes to a spill file. Offsets count from
// the start of the stream.
//
// A pointer into the buffer is good until the next operation. A broken precondition is reported and fails the
// operation. No failure loses held bytes that are in memory. One thread at a time.
class ArchiveCache : Common::NonCopyable {
public:
  // Without a directory the cache holds no more than its buffer. `creator`, when given, makes the spill file in the
  // directory's place and outlives the cache. That file is read and written only at offsets, sizes and addresses
  // that are multiples of `ioAlignment`, a power of two of at most half the buffer.
  explicit ArchiveCache(uint32_t bufferSize, std::unique_ptr<rio_dir> tempDirectory = nullptr,
                        backupmedia::FileFactory* creator = nullptr, uint32_t ioAlignment = 1);

  uint64_t Offset() const { return offset_; }       // Of the first held byte.
  uint64_t TotalSize() const { return totalSize_; } // Of the held bytes.

  // Both fail when a spill is needed and fails. Extend returns where the caller puts the new bytes.
  [[nodiscard]] bool Append(const void* data, uint32_t size);
  uint8_t* Extend(uint32_t size);

  // A pointer that is a multiple of `alignment`, with the held byte at `offset` lying `extraSize` bytes behind it.
  // The stream goes on from there to its end or as far as the buffer allows. Null when the spill file fails.
  uint8_t* Access(uint64_t offset, uint32_t extraSize, uint32_t alignment);

  // Drops the first `size` held bytes.
  void Release(uint64_t size);

  // Makes sure that the held bytes before `offset` are in the spill file.
  [[nodiscard]] bool Save(uint64_t offset);

private:
  class InvariantGuard;

  uint64_t End() const { return offset_ + totalSize_; }
  uint64_t MemoryEnd() const { return memoryOffset_ + memorySize_; }
  uint64_t BlockStart(uint64_t offset) const;
  uint64_t BlockEnd(uint64_t offset) const;

  // Where the next save starts: blocks are saved whole, so the start of a half-saved one stays in memory too.
  uint64_t FirstUnsaved() const;

  void CheckInvariants() const;
  void UnsaveLastBlock();
  bool Load(uint64_t from, uint64_t to);
  void CutWindow(uint64_t from, uint64_t to);
  void MoveWindow(uint64_t position);
  void EmptyWindow(uint64_t offset);

  const uint32_t bufferSize_;
  const uint32_t ioAlignment_;
  const uint32_t maxUnsaved_;
  const std::unique_ptr<uint8_t[]> storage_;
  uint8_t* const buffer_; // The first aligned address of the storage.
  backupmedia::SpillFile spill_;

  uint64_t offset_ = 0;
  uint64_t totalSize_ = 0;
  uint64_t diskLastOffset_ = 0; // The held bytes before it are saved.

  // The window: memorySize_ bytes of the stream from memoryOffset_ on, lying at buffer_ + alignment_.
  uint64_t memoryOffset_ = 0;
  uint32_t alignment_ = 0;
  uint32_t memorySize_ = 0;
};
