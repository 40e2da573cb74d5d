#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/include/file/backup.h"

// Opens a chunk, has `fill` write its blocks, and closes it. Gives the first failure of the three.
Common::Error WriteChunk(ChunkWriter& writer, ChunkKind kind, const std::function<Common::Error(ChunkStream&)>& fill);

// A chunk of one block.
Common::Error WriteChunk(ChunkWriter& writer, ChunkKind kind, const void* payload, size_t size);

// Allocates a block of `size` bytes from the chunk. On success its payload is exactly that long.
Common::Error AllocateBlock(ChunkStream& chunk, size_t size, std::unique_ptr<raw_data>& block);

// Appends the first `size` bytes of the block's payload.
Common::Error WriteBlock(ChunkStream& chunk, std::unique_ptr<raw_data> block, size_t size);
