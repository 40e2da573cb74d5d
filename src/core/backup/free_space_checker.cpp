#include "core/backup/free_space_checker.h"

#include <utility>

#include "core/backup/file_space_requests.h"
#include "core/include/file/error.h"

namespace backupmedia {
namespace {

constexpr Common::SourceFile Source{"file_writer"};

} // namespace

FreeSpaceChecker::FreeSpaceChecker(std::unique_ptr<o_file> inner, int64_t reserve, i_dir& directory)
    : FileProxy(std::move(inner)), reserve_(reserve), directory_(directory) {
  CheckFreeSpace(0);
}

void FreeSpaceChecker::Write(const void* buffer, size_t size, size_t* written) {
  *written = 0;
  if (!Failed())
    CheckFreeSpace(size);
  if (Failed())
    return;
  Inner().Write(buffer, size, written);
  TakeOverInnerError();
}

void FreeSpaceChecker::IOCTL(void* request) {
  if (CodeOfRequest(request) == IoctlCode::SetFreeSpaceReserve) {
    reserve_ = static_cast<SetFreeSpaceReserveRequest*>(request)->reserve;
  } else if (!Failed()) {
    Inner().IOCTL(request);
    TakeOverInnerError();
  }
}

void FreeSpaceChecker::CheckFreeSpace(uint64_t size) {
  uint64_t total = 0;
  uint64_t free = 0;
  uint64_t available = 0;
  directory_.GetDriveSize(&total, &free, &available);
  if (!directory_.TakeLastError().Failed() && (size > free || std::cmp_greater(reserve_, free - size)))
    StoreError(FileSystem::MakeError(FileSystem::Errors::ReserveReached, Source.Tag("CheckFreeSpace", 120)));
}

} // namespace backupmedia
