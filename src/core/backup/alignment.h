#pragma once

#include <cstdint>

namespace backupmedia {

// `alignment` is not 0.
constexpr uint64_t AlignDown(uint64_t value, uint64_t alignment) { return value - value % alignment; }
constexpr uint64_t AlignUp(uint64_t value, uint64_t alignment) { return AlignDown(value + alignment - 1, alignment); }

// The bytes from `address` up to the next address that is a multiple of `alignment`.
inline uint32_t AlignmentSlack(const void* address, uint32_t alignment) {
  const auto value = reinterpret_cast<uintptr_t>(address);
  return static_cast<uint32_t>(AlignUp(value, alignment) - value);
}

} // namespace backupmedia
