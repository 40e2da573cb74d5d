#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "core/common/non_copyable.h"

// A block of bytes that changes hands without being copied.
struct raw_data : Common::NonCopyable {
  virtual ~raw_data() = default;

  std::span<uint8_t> Payload() const noexcept { return {data.get() + offset, size}; }

  std::unique_ptr<uint8_t[]> data;
  uint64_t size = 0;     // The room for the payload, and once that is filled in, its length.
  uint64_t offset = 0;   // Where the payload begins in `data`.
  uint64_t capacity = 0; // The length of `data`.
};

// A block whose whole array is room for the payload. The bytes are not initialized.
struct ClearRawData final : raw_data {
  explicit ClearRawData(uint64_t length) {
    data = std::make_unique_for_overwrite<uint8_t[]>(length);
    size = capacity = length;
  }
};
