#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "core/include/file/file.h"

namespace Testing {

// Keeps what it is given, and fails where it is told to. It works again once its error is taken, so a caller that
// drops an error ends up with a hole in its data.
class FaultyOutput : public o_file {
public:
  using o_file::Write;

  void Write(const void* buffer, size_t size, size_t* written) override {
    *written = 0;
    if (Failed() || size == 0)
      return;
    if (writes++ == failingWrite) {
      if (writeException)
        std::rethrow_exception(writeException);
      StoreError(writeError);
      size /= 2;
    }
    bytes.append(static_cast<const char*>(buffer), size);
    *written = size;
  }

  void Flush() override {
    ++flushes;
    StoreError(flushError);
  }

  size_t failingWrite = SIZE_MAX;    // Counted from 0. That write takes half of its bytes.
  Common::Error writeError;          // What it stores. With success it is only short, as on a full device.
  std::exception_ptr writeException; // When set, it throws this instead.
  Common::Error flushError;

  std::string bytes;
  size_t writes = 0;
  size_t flushes = 0;
};

} // namespace Testing
