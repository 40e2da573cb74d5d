#pragma once

#include <cstdint>
#include <memory>

namespace Serialization {

// Bytes that several owners hold. `data` may be null while `size` is 0.
struct SharedBuffer {
  std::shared_ptr<uint8_t[]> data;
  uint64_t size = 0;
};

} // namespace Serialization
