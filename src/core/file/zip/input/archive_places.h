#pragma once

// Finds the way in an archive that may be damaged and may be split. An error of the stream is taken from it and
// returned. A place that the archive does not have is Errors::Corrupted.

#include <cstddef>
#include <cstdint>

#include "core/include/file/file.h"

namespace FileZ::LowLevel {

// Reads all or fails.
Common::Error ReadAt(ri_file& stream, uint64_t position, void* buffer, size_t size);

// Where the `size` bytes at `offset` of a volume lie in the stream. They may run on into later volumes.
Common::Error LocateRange(ri_file& stream, uint32_t disk, uint64_t offset, uint64_t size, uint64_t& position);

struct CentralDirectoryPlace {
  uint64_t start = 0; // Positions in the stream.
  uint64_t end = 0;
  uint64_t entries = 0; // As the end records claim.
};

// By way of the end records, plain or ZIP64.
Common::Error FindCentralDirectory(ri_file& stream, CentralDirectoryPlace& place);

} // namespace FileZ::LowLevel
