#pragma once

#include <cstdio>

#include "core/common/non_copyable.h"

namespace Common {

// close and fclose of the C library. Closing a descriptor twice may close somebody else's file, so a descriptor
// that is not open, or a stream that fails to close, aborts the process unless VELMORA_SAFE_CLOSE says otherwise.
int SafeClose(int fd);
int SafeFclose(FILE* stream);

// Owns the result of a call that opens a descriptor, which may be -1.
class Descriptor : NonCopyable {
public:
  explicit Descriptor(int fd) noexcept : fd_(fd) {}

  ~Descriptor() {
    if (IsOpen())
      SafeClose(fd_);
  }

  bool IsOpen() const noexcept { return fd_ >= 0; }
  int Get() const noexcept { return fd_; }

private:
  int fd_;
};

} // namespace Common
