#pragma once

#include <cstdint>
#include <map>

namespace backupmedia {

struct Extent {
  uint64_t position;
  uint64_t size;

  uint64_t End() const { return position + size; }
};

// Hands out the space of a file, holes first, so that the file grows only when it is full.
class ExtentAllocator {
public:
  // May give fewer bytes than asked for, but never none.
  Extent Allocate(uint64_t size);
  void Free(Extent extent);

private:
  uint64_t allocatedSize_ = 0;
  std::map<uint64_t, uint64_t> holes_; // Position to size. None touches another, or the allocated size.
};

} // namespace backupmedia
