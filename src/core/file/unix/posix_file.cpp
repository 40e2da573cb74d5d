/*
 * Carries out file reads, writes, seeks, locks and control requests as system calls on one
 * descriptor. Transfer repeats partial reads and writes, while FinishSeek and CheckChange turn a
 * result of -1 into an error stored in the file. These helpers take the cause from errno, so
 * nothing may come between the failed call and them. Reads, writes, flushes, truncation and
 * control requests are skipped while an error is held; seeks are not. Range locks pass through
 * DoLockFileHandle, which needs only a descriptor and returns its error instead of storing it.
 */
#include "core/file/unix/posix_file.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/file/unix/posix_error.h"
#include "core/file/unix/posix_times.h"
#include "ext/linux_support.h"

using namespace FileSystem;

namespace {

constexpr Common::SourceFile Source{"core/file/unix/posix_file"};

// The unit in which GetSector counts, whatever the block size.
constexpr int SectorSize = 512;

// Repeats read or write until all is moved or a call moves nothing. False when a call failed.
template <typename Call, typename Byte>
bool Transfer(Call call, int fd, Byte* bytes, size_t size, size_t& done) {
  // `done` is the caller's own counter, so it is right even after a failure part of the way. 1000
  // bytes may arrive as 600 and then 400; a size of 0 makes no call and succeeds.
  while (done < size) {
    const ssize_t moved = call(fd, bytes + done, size - done);
    if (moved <= 0)
      return moved == 0;
    Source.Check(static_cast<size_t>(moved) <= size - done, "rr <= Size", 96);
    // The min keeps `done` from passing `size`, without which size - done would wrap to a huge
    // count.
    done = std::min(size, done + static_cast<size_t>(moved));
  }
  return true;
}

} // namespace

void posix_base_file::Read(void* buffer, size_t size, size_t* read) {
  *read = 0;
  // The end of the file is no error: it shows only as *read being less than `size`.
  if (!Failed() && !Transfer(::read, fd_, static_cast<uint8_t*>(buffer), size, *read))
    StoreError(MakePosixError(Errors::ReadFailed, Source.Tag("Read", 91)));
}

void posix_base_file::Write(const void* buffer, size_t size, size_t* written) {
  *written = 0;
  if (Failed() || Transfer(::write, fd_, static_cast<const uint8_t*>(buffer), size, *written))
    return;
  // For these two no error is stored, so the caller has to compare *written with `size`.
  if (errno != EFBIG && errno != ENOSPC)
    StoreError(MakePosixError(Errors::WriteFailed, Source.Tag("Write", 124)));
}

void posix_base_file::Flush() {
  if (!Failed())
    CheckChange(fsync(fd_), Source.Tag("Flush", 143));
}

int64_t posix_base_file::Seek(int64_t position) { return FinishSeek(lseek(fd_, position, SEEK_SET)); }
int64_t posix_base_file::Skip(int64_t delta) { return FinishSeek(lseek(fd_, delta, SEEK_CUR)); }

int64_t posix_base_file::SeekEnd(int64_t delta) {
  const off_t position = lseek(fd_, delta, SEEK_END);
  // Any other failure goes to FinishSeek as -1, with errno still in place.
  if (position != -1 || errno != EBADF)
    return FinishSeek(position);

  // A file system that refuses to seek from the end may still tell the size.
  struct stat status;
  if (fstat(fd_, &status) != 0) {
    StoreError(MakePosixError(Errors::SeekFailed, Source.Tag("SeekEnd", 181)));
    return 0;
  }
  // The failed seek from the end is answered; whatever happens now is the answer to this call.
  ReplaceError({});
  // Added as unsigned numbers, which wrap where signed ones would overflow with undefined
  // behaviour. A size of 100 and a delta of -10 give 90; a negative sum is left for lseek to
  // refuse.
  return Seek(static_cast<int64_t>(static_cast<uint64_t>(status.st_size) + static_cast<uint64_t>(delta)));
}

void posix_base_file::Truncate(uint64_t size) {
  if (!Failed())
    CheckChange(ftruncate(fd_, static_cast<off_t>(size)), Source.Tag("Truncate", 196));
}

void posix_base_file::IOCTL(void* request) {
  // The request's output fields stay as they were, so the caller must look at the file's error
  // before using them.
  if (Failed())
    return;
  const LineTag tag = Source.Tag("IOCTL", 231);
  switch (CodeOfRequest(request)) {
  case IoctlCode::SystemIoctl:
    return PassToSystem(*static_cast<SystemIoctlRequest*>(request));
  case IoctlCode::SetAppendMode:
    return SetAppendMode();
  case IoctlCode::GetFileFlags:
    return CheckChange(ioctl(fd_, FS_IOC_GETFLAGS, &static_cast<GetFileFlagsRequest*>(request)->flags), tag);
  case IoctlCode::SetFileFlags:
    return CheckChange(ioctl(fd_, FS_IOC_SETFLAGS, &static_cast<SetFileFlagsRequest*>(request)->flags), tag);
  case IoctlCode::SetFileTimes:
    return CheckChange(futimes(fd_, TimesOf(*static_cast<SetFileTimesRequest*>(request)).data()), tag);
  case IoctlCode::Deallocate: {
    const auto& range = *static_cast<DeallocateRequest*>(request);
    // The system accepts FALLOC_FL_PUNCH_HOLE only together with FALLOC_FL_KEEP_SIZE. The file
    // keeps its length, and the range then reads as zeros.
    return CheckChange(fallocate(fd_, FALLOC_FL_KEEP_SIZE | FALLOC_FL_PUNCH_HOLE, static_cast<off_t>(range.offset),
                                 static_cast<off_t>(range.length)),
                       tag);
  }
  case IoctlCode::GetSector:
    return GetSector(*static_cast<GetSectorRequest*>(request));
  default:
    return file_object::IOCTL(request);
  }
}

// The 0 returned on failure is also a valid position; only the stored error tells them apart.
int64_t posix_base_file::FinishSeek(int64_t result) {
  if (result != -1)
    return result;
  StoreError(MakePosixError(Errors::SeekFailed, Source.Tag("Seek", 156)));
  return 0;
}

void posix_base_file::CheckChange(int result, LineTag tag) {
  if (result == -1)
    StoreError(MakePosixError(Errors::WriteFailed, tag));
}

void posix_base_file::PassToSystem(SystemIoctlRequest& request) const {
  // A failure is not stored in the file: the caller finds it in `result` and `errnum`, and the
  // latter is left untouched when the result is 0.
  request.result = ioctl(fd_, static_cast<uint32_t>(request.number), request.argument);
  if (request.result != 0)
    request.errnum = errno;
}

void posix_base_file::SetAppendMode() {
  // F_SETFL replaces the whole set of changeable flags, so the present ones are read first;
  // O_APPEND alone would clear, for instance, O_NONBLOCK.
  const int flags = fcntl(fd_, F_GETFL);
  if (flags == -1 || fcntl(fd_, F_SETFL, flags | O_APPEND) == -1) {
    // Saved before the error is built, which may change errno. The code stays WriteFailed whatever
    // the cause, as MapPosixError is not asked.
    const int errnum = errno;
    StoreError(Common::Error(Errors::WriteFailed, Source.Tag("IOCTL", 219)).AddPosixError(errnum));
  }
}

void posix_base_file::GetSector(GetSectorRequest& request) {
  const LineTag tag = Source.Tag("IOCTL", 274);
  int blockSize = 0;
  // A move by 0 only reports the position, so the file stays where it was.
  const off_t position = lseek(fd_, 0, SEEK_CUR);
  if (position == -1 || ioctl(fd_, FIGETBSZ, &blockSize) == -1)
    return StoreError(MakePosixError(Errors::NotSupported, tag));

  // With blocks of 4096 bytes there are 8 sectors in each. Position 10000 lies in sector 19, which
  // is sector 3 of block 2. If that block is number 500 on the device, the answer is sector 4003
  // and a count of 5.
  const int64_t sectorsPerBlock = blockSize / SectorSize;
  const int64_t sector = position / SectorSize;
  // Blocks smaller than a sector would give 0 here, so this test must come before the division.
  // FIBMAP takes the block number as an int, hence the upper limit.
  if (sectorsPerBlock <= 0 || sector / sectorsPerBlock > INT32_MAX)
    return StoreError(MakeError(Errors::NotSupported, tag));

  // The block's number in the file goes in, and its number on the device comes out: 0 for a hole.
  auto block = static_cast<uint32_t>(sector / sectorsPerBlock);
  if (ioctl(fd_, FIBMAP, &block) == -1)
    return StoreError(MakePosixError(Errors::NotSupported, tag));

  const int64_t withinBlock = sector % sectorsPerBlock;
  request.sector =
      block != 0 ? static_cast<uint64_t>(block * sectorsPerBlock + withinBlock) : GetSectorRequest::NotAllocated;
  // Counts the sectors from the position to the end of its block, for a hole as well.
  request.count = static_cast<uint64_t>(sectorsPerBlock - withinBlock);
  request.reserved = 0;
}

posix_file::~posix_file() { LinuxExClose(GetDescriptor()); }

void posix_file::LockShared(uint64_t offset, uint64_t length, bool wait) {
  if (LocksRanges())
    StoreError(DoLockFileHandle(GetDescriptor(), RangeLock::Shared, wait, offset, length));
}

void posix_file::LockExclusive(uint64_t offset, uint64_t length, bool wait) {
  if (LocksRanges())
    StoreError(DoLockFileHandle(GetDescriptor(), RangeLock::Exclusive, wait, offset, length));
}

void posix_file::Unlock(uint64_t offset, uint64_t length) {
  // A held error skips the release too; the range then stays locked until the error is cleared and
  // this is called again, or the file is closed.
  if (LocksRanges())
    StoreError(DoLockFileHandle(GetDescriptor(), RangeLock::None, false, offset, length));
}

Common::Error DoLockFileHandle(int fd, RangeLock lock, bool wait, uint64_t offset, uint64_t length) {
  // Zeroed so that the members not set below, such as l_pid, go in as 0.
  struct flock range {};
  range.l_type = static_cast<short>(lock == RangeLock::Shared      ? F_RDLCK
                                    : lock == RangeLock::Exclusive ? F_WRLCK
                                                                   : F_UNLCK);
  range.l_whence = SEEK_SET;
  range.l_start = static_cast<off_t>(offset);
  // A length of 0 means everything from the offset on, however far the file grows.
  range.l_len = static_cast<off_t>(length);
  if (LinuxExRangeLock(fd, wait ? F_SETLKW : F_SETLK, &range) != 0)
    return MakePosixError(Errors::LockFailed, Source.Tag("DoLockFileHandle", 58));
  return {};
}
