#pragma once

// The chunks that every file system can give: attributes, data, times and the item header, in this order.

#include <memory>

#include "core/include/file/backup.h"

// Backs up an item of the directory, or the directory itself when `id` is null. Once the item is open, a failure
// is Errors::BackupFailed with the parameters "path" and "name" and the reason as its cause.
Common::Error CommonBackupFile(i_dir* dir, const file_identifier* id, const BackupContext& context);

// The same for an item that is already described, `inside` the directory unless it is the directory itself. Its
// data, when read, is left open in `data`, so that the caller can say more about the same item.
Common::Error CommonBackupFile(i_dir& dir, i_dir::iterator& item, bool inside, const BackupContext& context,
                               std::unique_ptr<i_file>& data);

// Writes the chunks. Without `data` there is no data chunk.
Common::Error CommonBackupFile(i_file* data, i_dir::iterator* item, const BackupContext& context);

// Copies the rest of `data` into the chunk.
Common::Error BackupPlainStream(i_file* data, ChunkStream* chunk, const BackupContext& context);

// An iterator on what `id` stands for in a backup. Null leaves the reason in the directory.
std::unique_ptr<i_dir::iterator> OpenBackupItem(i_dir& dir, const file_identifier* id);
