#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "core/backup/file_proxy.h"

namespace backupmedia {

// The end of a volume: past `size` bytes, writes come back short, without an error.
class SizeLimitator final : public FileProxy {
public:
  // `limited` says that the size is a limit that was asked for, and not all that the medium has left.
  SizeLimitator(std::unique_ptr<o_file> inner, uint64_t size, bool limited)
      : FileProxy(std::move(inner)), remaining_(size), limited_(limited) {}

  using FileProxy::Write;
  void Write(const void* buffer, size_t size, size_t* written) override {
    *written = 0;
    const size_t count = std::min<uint64_t>(size, remaining_);
    if (Failed() || count == 0)
      return;
    Inner().Write(buffer, count, written);
    TakeOverInnerError();
    remaining_ -= *written;
  }

  bool ReachedLimit() const { return limited_ && remaining_ == 0; }

private:
  uint64_t remaining_;
  const bool limited_;
};

} // namespace backupmedia
