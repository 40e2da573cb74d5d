#pragma once

#include "core/include/file/backup.h"
#include "core/include/file/error.h"

// Errors::Cancelled when there is a callback and it asks to stop.
inline Common::Error CheckCancelled(BackupCallback* callback, LineTag tag) {
  if (callback && callback->IsCancelled())
    return FileSystem::MakeError(FileSystem::Errors::Cancelled, tag);
  return {};
}
