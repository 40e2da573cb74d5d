#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/common/error.h"

namespace Common {

// A growing byte array that can be handed over without a copy.
class DynamicBuffer final : public ByteWriter {
public:
  // Appends the bytes, or zeros when `data` is null. Fails only by the allocator's exception.
  bool Write(const void* data, size_t size) override;

  uint8_t* Data() noexcept { return data_.get(); }
  size_t Size() const noexcept { return used_; }

  // Leaves the buffer empty.
  std::unique_ptr<uint8_t[]> Release() noexcept;

private:
  std::unique_ptr<uint8_t[]> data_;
  size_t used_ = 0;
  size_t capacity_ = 0;
};

} // namespace Common
