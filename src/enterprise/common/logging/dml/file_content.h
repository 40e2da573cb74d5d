#pragma once

#include <cstdint>
#include <vector>

#include "core/include/file/file.h"

// Files keep their errors, whereas a request ends with them.
namespace Logging {

inline void ThrowIfFailed(file_object& object) {
  if (object.Failed())
    throw object.TakeLastError();
}

// Every byte of the file, or its error thrown.
inline std::vector<uint8_t> ReadWholeFile(si_file& file) {
  file.Rewind();
  std::vector<uint8_t> bytes(file.GetSize());
  file.Read(bytes.data(), bytes.size());
  ThrowIfFailed(file);
  return bytes;
}

} // namespace Logging
