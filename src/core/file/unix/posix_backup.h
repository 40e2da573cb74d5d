#pragma once

#include "core/include/file/backup.h"

// The chunks of CommonBackupFile, then the extended attributes, the inode flags and the extra value.
// `id` is null for the directory itself.
Common::Error PosixBackupFile(const BackupContext& context, rio_dir* dir, const file_identifier* id);
