#include "core/common/dynamic_buffer.h"

#include <algorithm>

namespace Common {

bool DynamicBuffer::Write(const void* data, size_t size) {
  if (size > capacity_ - used_) {
    const size_t capacity = std::max(capacity_ + capacity_ / 2, used_ + size);
    auto grown = std::make_unique_for_overwrite<uint8_t[]>(capacity);
    std::copy_n(data_.get(), used_, grown.get());
    data_ = std::move(grown);
    capacity_ = capacity;
  }
  if (data)
    std::copy_n(static_cast<const uint8_t*>(data), size, data_.get() + used_);
  else
    std::fill_n(data_.get() + used_, size, 0);
  used_ += size;
  return true;
}

std::unique_ptr<uint8_t[]> DynamicBuffer::Release() noexcept {
  used_ = capacity_ = 0;
  return std::move(data_);
}

} // namespace Common
