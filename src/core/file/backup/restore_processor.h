#pragma once

#include <cstdint>
#include <memory>

#include "core/file/backup/chunk_format.h"
#include "core/file/backup/restore_target.h"

namespace RestoreHelpers {

// Restores one item. The chunks come from outside: whatever they hold, the outcome is the item or an error.
// The order of the operations is fixed.
class RestoreChunkProcessor : Common::NonCopyable {
public:
  virtual ~RestoreChunkProcessor() = default;

  // May take the chunk out of its holder.
  virtual Common::Error ProcessChunk(ChunkKind kind, std::unique_ptr<i_file>& chunk, const RestoreContext& context) = 0;

  // Processes every chunk of the context's reader and completes the item. Called once.
  virtual Common::Error DoRestore(const RestoreContext& context) = 0;
};

// Does what every file system can do. The item is created as soon as its type is known, and gets its attributes,
// times, owner and mode at the end. Destroying the processor closes the item, or removes it after a failure.
class CommonRestoreChunkProcessor : public RestoreChunkProcessor {
public:
  // Borrows all four; `changes` and `held` may be null.
  CommonRestoreChunkProcessor(o_dir& dir, const char16_t* name, const OpenFileChanges* changes = nullptr,
                              HeldItemChanges* held = nullptr)
      : target_(dir, name, changes, held) {}

  // A failure to create or write the item is not returned. It stays in the target, where DoRestore finds it.
  Common::Error ProcessChunk(ChunkKind kind, std::unique_ptr<i_file>& chunk, const RestoreContext& context) override;
  Common::Error DoRestore(const RestoreContext& context) override;

  // May consume the name and the data that follow the header. Errors::NotSupported, the default, leaves them to
  // the caller.
  virtual Common::Error ProcessWinntStream(const WindowsStreamHeader& header, i_file* chunk, o_file* file);

protected:
  RestoreTarget& Target() { return target_; }

private:
  Common::Error ProcessAllChunks(const RestoreContext& context);
  Common::Error ProcessAttributes(i_file& chunk);
  void ProcessData(ChunkKind kind, std::unique_ptr<i_file>& chunk, BackupCallback* callback);
  Common::Error ProcessItemHeader(i_file& chunk);
  void Finish(const RestoreContext& context);

  ItemTimes times_;
  uint32_t attributes_ = i_dir::iterator::Unknown;
  uint32_t extraValue_ = 0;
  ItemHeader header_; // Its size is 0 until one has been read.
  RestoreTarget target_;
};

} // namespace RestoreHelpers
