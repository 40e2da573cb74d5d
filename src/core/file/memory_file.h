#pragma once

#include <memory>

#include "core/include/file/file.h"

namespace Common {

// A file whose bytes live in memory. Any position is accepted, even while an error is held: outside the file
// nothing is read, and a write beyond the end first fills the gap with zeros.
class MemoryFile : public rio_file {
public:
  // A write stops short here, and Truncate fails above it.
  static constexpr uint64_t MaxSize = 0x40000000;

  // Null while the file is empty. Valid until the file's size changes.
  virtual const uint8_t* GetData() const = 0;
};

std::unique_ptr<MemoryFile> CreateMemoryFile();

} // namespace Common
