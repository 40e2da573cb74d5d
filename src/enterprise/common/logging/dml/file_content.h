#pragma once

#include <cstdint>
#include <vector>

#include "core/include/file/file.h"

// Files keep their errors, whereas a request ends with them.
namespace Logging {

// Takes the file's error out, so the file is clean again, and throws it; does nothing while the file is well.
inline void ThrowTakenError(file_object& object) {
  if (object.Failed())
    throw object.TakeLastError();
}

// Every byte of the file, or its error thrown.
inline std::vector<uint8_t> ReadWholeFile(si_file& file) {
  file.Rewind();
  std::vector<uint8_t> bytes(file.GetSize());
  file.Read(bytes.data(), bytes.size());
  ThrowTakenError(file);
  return bytes;
}

} // namespace Logging
