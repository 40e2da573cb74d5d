#include "core/backup/file_space.h"

#include "core/include/file/error.h"

namespace backupmedia {
namespace {

constexpr Common::SourceFile Source{"filespace"};

Common::Error NotSupported(const char* operation, uint32_t line) {
  return FileSystem::MakeError(FileSystem::Errors::NotSupported, Source.Tag(operation, line));
}

} // namespace

void ExtendedFileSpace::FormatDisk() { ReplaceError(NotSupported("FormatDisk", 53)); }

void ExtendedFileSpace::SetCredentials(void*) { ReplaceError(NotSupported("SetCredentials", 56)); }

void ExtendedFileSpace::SeekFile(FileProxy&, int64_t) { ReplaceError(NotSupported("SeekFile", 59)); }

void ExtendedFileSpace::TruncateFile(FileProxy&, int64_t) { ReplaceError(NotSupported("TruncateFile", 60)); }

} // namespace backupmedia
