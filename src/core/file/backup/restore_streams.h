#pragma once

// How the two kinds of chunk that hold a file's data get into the file. The callback may be null.

#include <cstdint>
#include <memory>

#include "core/file/backup/restore_processor.h"

namespace RestoreHelpers {

// Copies until the chunk ends or `limit` bytes are written.
Common::Error RestorePlainStream(i_file* chunk, o_file* file, uint64_t limit, BackupCallback* callback);

// Offers each stream to the processor. Of those that it does not support, the unnamed data and sparse blocks are
// written, with holes between them, and the others are dropped. The file must be an ro_file.
Common::Error RestoreWindowsStream(CommonRestoreChunkProcessor& processor, std::unique_ptr<i_file> chunk, o_file* file,
                                   BackupCallback* callback);

} // namespace RestoreHelpers
