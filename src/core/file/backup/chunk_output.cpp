/*
 * Writes chunks to a backup as blocks that come from the chunk's own allocator. A chunk is opened,
 * filled and closed in one call, and errors are collected from the writer and the chunk after each
 * stage.
 */
#include "core/file/backup/chunk_output.h"

#include <cstring>

#include "core/include/file/error.h"

using namespace FileSystem;

namespace {

constexpr Common::SourceFile Source{"core/file/backup/chunk_output"};

} // namespace

Common::Error WriteChunk(ChunkWriter& writer, ChunkKind kind, const std::function<Common::Error(ChunkStream&)>& fill) {
  std::unique_ptr<ChunkStream> chunk(writer.OpenChunk(kind));
  // A null chunk must end as a failure even when the writer has recorded none.
  if (!chunk)
    return writer.Failed() ? writer.TakeLastError() : MakeError(Errors::WriteFailed, Source.Tag("WriteChunk", 18));

  const Common::Error filling = fill(*chunk);
  // Closing comes before the writer is asked, so that a failure to close is heard too.
  chunk.reset();
  const Common::Error closing = writer.TakeLastError();
  return filling.Failed() ? filling : closing;
}

Common::Error WriteChunk(ChunkWriter& writer, ChunkKind kind, const void* payload, size_t size) {
  return WriteChunk(writer, kind, [&](ChunkStream& chunk) {
    std::unique_ptr<raw_data> block;
    if (Common::Error error = AllocateBlock(chunk, size, block); error.Failed())
      return error;
    std::memcpy(block->Payload().data(), payload, size);
    return WriteBlock(chunk, std::move(block), size);
  });
}

Common::Error AllocateBlock(ChunkStream& chunk, size_t size, std::unique_ptr<raw_data>& block) {
  block = chunk.Allocator().Allocate(size);
  if (!block || block->size < size)
    return MakeError(Errors::OutOfMemory, Source.Tag("AllocateBlock", 39));
  // The allocator may give a larger block, which is trimmed here.
  block->size = size;
  return {};
}

Common::Error WriteBlock(ChunkStream& chunk, std::unique_ptr<raw_data> block, size_t size) {
  block->size = size;
  chunk.Write(block);
  return chunk.TakeLastError();
}
