#pragma once

// Backup and restore of one item as a sequence of chunks; see docs/formats.md. The caller supplies the objects
// declared here, and the order of their operations is fixed. Everything runs on the calling thread.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/include/file/dir.h"
#include "core/include/file/ioctl.h"
#include "core/include/file/raw_data.h"

// The numbers are stored in backups. A restore passes over the kinds that it does not know.
enum class ChunkKind : uint8_t {
  Attributes = 1,
  WindowsStream = 2,
  Foreign = 3, // Nothing here can create an item from it.
  Data = 4,
  Times = 5,
  ItemHeader = 6,
  ExtendedAttributes = 7,
  InodeFlags = 8,
  ExtraValue = 10,
};

class ChunkAllocator {
public:
  // A block with room for at least `size` bytes, or null.
  virtual std::unique_ptr<raw_data> Allocate(uint64_t size) = 0;

protected:
  ~ChunkAllocator() = default;
};

// One chunk being written. Destroying it closes the chunk; a failure to close is left in the writer.
class ChunkStream : public file_object {
public:
  explicit ChunkStream(ChunkAllocator& allocator) : allocator_(allocator) {}

  // Appends the block's payload, and may take the block out of its holder.
  virtual void Write(std::unique_ptr<raw_data>& block) = 0;

  // Every block that is written comes from here.
  ChunkAllocator& Allocator() const { return allocator_; }

private:
  ChunkAllocator& allocator_;
};

class ChunkWriter : public virtual file_object {
public:
  // The caller owns the stream and destroys it before it opens the next. Null after a failure.
  [[nodiscard]] virtual ChunkStream* OpenChunk(ChunkKind kind) = 0;
};

class ChunkReader : public file_object {
public:
  // The caller owns the chunk and destroys it, read or not, before it asks for the next. Null at the end, and
  // after a failure.
  [[nodiscard]] virtual i_file* NextChunk(ChunkKind* kind) = 0;
};

class BackupCallback {
public:
  enum class Answer : uint32_t { Fail = 0, Retry = 1, Ignore = 2 };

  virtual ~BackupCallback() = default;

  // A backup passes the total of the data so far, a restore the size of the piece that it has just written.
  virtual void Progress(uint64_t count) = 0;
  virtual bool IsCancelled() = 0;

  // A restore could not set the item's attributes, times, owner or mode; `error`'s cause says which. Only Ignore
  // lets it succeed, and Retry is not supported.
  virtual Answer Ask(const Common::Error& error, const char16_t* path) = 0;
};

struct BackupContext {
  static constexpr uint32_t SkipData = 0x04;
  static constexpr uint32_t DataOnly = 0x08; // No chunk for the attributes, the times or the item header.

  ChunkWriter* writer = nullptr;
  BackupCallback* callback = nullptr; // May be null.
  uint32_t flags = 0;
};

struct RestoreContext {
  static constexpr uint32_t SkipTimes = 0x02;

  ChunkReader* reader = nullptr;
  // May be null: a failure to set the attributes, times, owner or mode is then ignored.
  BackupCallback* callback = nullptr;
  uint32_t flags = 0;
};

// Both requests go to a directory, and leave their result as its error.
struct BackupRequest {
  IoctlRequest head{IoctlCode::Backup};
  BackupContext context;
  const file_identifier* id = nullptr; // Null for the directory itself.
};
static_assert(offsetof(BackupRequest, context) == 8 && offsetof(BackupRequest, id) == 32);

// An existing file is overwritten by a file, and an existing directory serves as a directory. Anything else of
// that name fails the restore, as does a name that leaves the directory or leads through a symbolic link.
// A failed restore removes what it has created or overwritten, unless that is a directory.
// The owner and the mode are set last: until then a new file has the default mode, and others may read it.
struct RestoreRequest {
  IoctlRequest head{IoctlCode::Restore};
  RestoreContext context;
  const char16_t* name = nullptr;
};
static_assert(offsetof(RestoreRequest, context) == 8 && offsetof(RestoreRequest, name) == 32);
