/*
 * Keeps a backup's chunks in memory and plays them back for a restore, with a failure injected at
 * a chosen step or chunk. Backup and Restore send their request through the directory's IOCTL and
 * return the error taken from it. The recorder's chunks can feed a ChunkPlayer, while
 * ScriptedCallback logs progress and gives preset answers.
 */
#pragma once

// The caller's side of a backup and of a restore, in memory.

#include <string>
#include <utility>
#include <vector>

#include "core/file/memory_file.h"
#include "core/include/file/backup.h"
#include "tests/support/errors.h"

namespace Testing {

struct Chunk {
  ChunkKind kind;
  std::string bytes;

  bool operator==(const Chunk&) const = default;
};

using Chunks = std::vector<Chunk>;

inline constexpr uint32_t TapeFailure = 0x7A9E;

// Its blocks are larger than asked for and begin inside their array, as pieces of a window would.
class ChunkRecorder final : public ChunkWriter, ChunkAllocator {
public:
  // The new chunk is added before its stream exists, and Write appends to the last one, so only
  // one stream may be open at a time.
  ChunkStream* OpenChunk(ChunkKind kind) override {
    if (Fails(*this))
      return nullptr;
    chunks.push_back({kind, {}});
    return new Stream(*this);
  }

  // Opening, allocating, writing and closing are each a step, counted from 0.
  size_t failingStep = SIZE_MAX;
  size_t steps = 0;
  Chunks chunks;

private:
  class Stream final : public ChunkStream {
  public:
    explicit Stream(ChunkRecorder& recorder) : ChunkStream(recorder), recorder_(recorder) {}
    // Closing can fail too, and the error goes to the recorder because the stream is about to
    // vanish.
    ~Stream() override { recorder_.Fails(recorder_); }

    // Takes the block even when the step fails, so the caller's pointer is null afterwards.
    void Write(std::unique_ptr<raw_data>& block) override {
      const auto taken = std::move(block);
      if (!recorder_.Fails(*this))
        recorder_.chunks.back().bytes.append(taken->Payload().begin(), taken->Payload().end());
    }

  private:
    ChunkRecorder& recorder_;
  };

  std::unique_ptr<raw_data> Allocate(uint64_t size) override {
    if (steps++ == failingStep)
      return nullptr;
    // For 100 bytes, 108 are allocated, and the block begins at 3 with 105 left.
    auto block = std::make_unique<ClearRawData>(size + 8);
    block->offset = 3;
    block->size -= block->offset;
    return block;
  }

  // Counts a step even for an object that has already failed.
  bool Fails(const file_object& object) {
    if (steps++ == failingStep)
      object.StoreError(SomeError(TapeFailure));
    return object.Failed();
  }
};

class ChunkPlayer final : public ChunkReader {
public:
  explicit ChunkPlayer(Chunks chunks) : chunks_(std::move(chunks)) {}

  i_file* NextChunk(ChunkKind* kind) override {
    // With missingChunk equal to the number of chunks, an error comes where the tape would
    // otherwise end with a plain null.
    if (next_ == missingChunk)
      StoreError(SomeError(TapeFailure));
    if (Failed() || next_ == chunks_.size())
      return nullptr;

    auto file = Common::CreateMemoryFile();
    const Chunk& chunk = chunks_[next_];
    file->Write(chunk.bytes.data(), chunk.bytes.size());
    file->Rewind();
    if (next_++ == unreadableChunk)
      file->StoreError(SomeError(TapeFailure));
    *kind = chunk.kind;
    return file.release();
  }

  // Counted from 0.
  size_t missingChunk = SIZE_MAX;
  size_t unreadableChunk = SIZE_MAX;

private:
  const Chunks chunks_;
  size_t next_ = 0;
};

class ScriptedCallback final : public BackupCallback {
public:
  void Progress(uint64_t count) override { progress.push_back(count); }
  bool IsCancelled() override { return checks++ == cancellingCheck; }

  Answer Ask(const Common::Error& error, const char16_t* path) override {
    question = error;
    questionPath = path;
    return answer;
  }

  size_t cancellingCheck = SIZE_MAX; // Counted from 0. Only that one says yes.
  Answer answer = Answer::Fail;

  size_t checks = 0;
  std::vector<uint64_t> progress;
  Common::Error question;
  std::u16string questionPath;
};

// The directory itself for a null name.
inline Common::Error Backup(rio_dir& dir, const char16_t* name, const BackupContext& context) {
  const std::unique_ptr<i_dir::iterator> item(name ? dir.GetIterator(name) : nullptr);
  const std::unique_ptr<file_identifier> id(item ? item->GetIdentifier() : nullptr);
  // A failed lookup must stop here, since a null id would ask for the directory itself.
  if (dir.Failed())
    return dir.TakeLastError();
  BackupRequest request{.context = context, .id = id.get()};
  dir.IOCTL(&request);
  return dir.TakeLastError();
}

inline Common::Error Restore(rio_dir& dir, const char16_t* name, const RestoreContext& context) {
  RestoreRequest request{.context = context, .name = name};
  dir.IOCTL(&request);
  return dir.TakeLastError();
}

} // namespace Testing
