#pragma once

#include "core/include/file/dir.h"
#include "core/include/file/requests.h"

// A file over a descriptor that it does not own. Positioning works even while an error is held.
// A full disk and the file-size limit show as a short write.
class posix_base_file : public rio_file {
public:
  using i_file::Read;
  using o_file::Write;

  explicit posix_base_file(int fd) noexcept : fd_(fd) {}

  int GetDescriptor() const noexcept { return fd_; }

  void Read(void* buffer, size_t size, size_t* read) override;
  void Write(const void* buffer, size_t size, size_t* written) override;
  void Flush() override;
  int64_t Seek(int64_t position) override;
  int64_t Skip(int64_t delta) override;
  int64_t SeekEnd(int64_t delta) override;
  void Truncate(uint64_t size) override;
  void IOCTL(void* request) override;

private:
  int64_t FinishSeek(int64_t result);
  void CheckChange(int result, LineTag tag);
  void PassToSystem(SystemIoctlRequest& request) const;
  void SetAppendMode();
  void GetSector(GetSectorRequest& request);

  const int fd_;
};

// Owns a descriptor from LinuxExOpen, and with it the locks taken through it.
// Under LockMode::WholeFile the opener has locked everything, and the range locks do nothing.
class posix_file final : public posix_base_file {
public:
  posix_file(int fd, LockMode lockMode) noexcept : posix_base_file(fd), lockMode_(lockMode) {}
  ~posix_file() override;

  void LockShared(uint64_t offset, uint64_t length, bool wait) override;
  void LockExclusive(uint64_t offset, uint64_t length, bool wait) override;
  void Unlock(uint64_t offset, uint64_t length) override;

private:
  bool LocksRanges() const noexcept { return !Failed() && lockMode_ != LockMode::WholeFile; }

  const LockMode lockMode_;
};

enum class RangeLock { Shared, Exclusive, None };

// Puts the range into the given state. A conflict is Errors::LockFailed, unless `wait` waits it out.
Common::Error DoLockFileHandle(int fd, RangeLock lock, bool wait, uint64_t offset, uint64_t length);
