#pragma once

#include "core/include/file/backup.h"

// Restores the item, a file with its extended attributes. `dirPath` is the directory's path and ends in a slash.
// Every failure is Errors::RestoreFailed, with the reason as its cause.
Common::Error PosixRestoreFile(o_dir* dir, const char16_t* dirPath, const char16_t* name,
                               const RestoreContext& context);
