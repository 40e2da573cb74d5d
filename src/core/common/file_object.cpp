#include "core/common/file_object.h"

#include "core/include/file/error.h"

namespace {

constexpr Common::SourceFile Source{"core/common/file_object"};

} // namespace

void file_object::IOCTL(void*) {
  StoreError(FileSystem::MakeError(FileSystem::Errors::NotSupported, Source.Tag("IOCTL", 31)));
}
