/*
 * Builds the errors of the file layer by pairing a code with its localized text. MakeError gets
 * the text from MessageOf, which searches a fixed table of codes and message keys. The text is
 * looked up each time an error is made.
 */
#include "core/include/file/error.h"

#include "core/common/localized_text.h"

namespace FileSystem {
namespace {

struct Message {
  uint32_t code;
  Common::MessageKey key;
};

// Holds keys instead of texts, so it can be a compile-time constant. A new code needs a row here
// to have a message.
constexpr Message Messages[] = {
    {Errors::ReadFailed, FileReadFailedKey},
    {Errors::EndOfData, FileEndOfDataKey},
    {Errors::WriteFailed, FileWriteFailedKey},
    {Errors::NoSpace, FileNoSpaceKey},
    {Errors::SeekFailed, FileSeekFailedKey},
    {Errors::OutOfMemory, FileOutOfMemoryKey},
    {Errors::OpenFailed, FileOpenFailedKey},
    {Errors::RemoveFailed, FileRemoveFailedKey},
    {Errors::RenameFailed, FileRenameFailedKey},
    {Errors::CreateFailed, FileCreateFailedKey},
    {Errors::NotReady, FileNotReadyKey},
    {Errors::ReadOnly, FileReadOnlyKey},
    {Errors::Corrupted, FileCorruptedKey},
    {Errors::NotSupported, FileNotSupportedKey},
    {Errors::Cancelled, FileCancelledKey},
    {Errors::NotFound, FileNotFoundKey},
    {Errors::AlreadyExists, FileAlreadyExistsKey},
    {Errors::AccessDenied, FileAccessDeniedKey},
    {Errors::LockFailed, FileLockFailedKey},
    {Errors::BackupFailed, FileBackupFailedKey},
    {Errors::RestoreFailed, FileRestoreFailedKey},
    {Errors::ReserveReached, FileReserveReachedKey},
    {Errors::ConverterFailed, FileConverterFailedKey},
    {Errors::SecurityNotRestored, FileSecurityNotRestoredKey},
};

} // namespace

const char16_t* MessageOf(uint32_t code) {
  for (const Message& message : Messages) {
    if (message.code == code)
      return Common::GetLocalizedText(message.key);
  }
  // A code without a row is no failure here: MakeError still returns an error with that code, but
  // with a null message.
  return nullptr;
}

Common::Error MakeError(uint32_t code, LineTag tag) { return {code, MessageOf(code), tag}; }

} // namespace FileSystem
