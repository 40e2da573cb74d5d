#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>

namespace Common {

static_assert(std::endian::native == std::endian::little, "Byte formats are copied to and from memory as they lie");

template <typename T>
T LoadUnaligned(const void* source) noexcept {
  static_assert(std::is_trivially_copyable_v<T>);
  T value;
  std::memcpy(&value, source, sizeof value);
  return value;
}

template <typename T>
void StoreUnaligned(void* target, const T& value) noexcept {
  static_assert(std::is_trivially_copyable_v<T>);
  std::memcpy(target, &value, sizeof value);
}

// The one way to read bytes that come from outside. A read that does not fit returns false and consumes nothing.
class ByteReader {
public:
  explicit ByteReader(std::span<const uint8_t> bytes) noexcept : rest_(bytes) {}

  size_t Remaining() const noexcept { return rest_.size(); }
  std::span<const uint8_t> Rest() const noexcept { return rest_; }

  [[nodiscard]] bool ReadBytes(size_t count, std::span<const uint8_t>& bytes) noexcept {
    if (count > rest_.size())
      return false;
    bytes = rest_.first(count);
    rest_ = rest_.subspan(count);
    return true;
  }

  [[nodiscard]] bool Skip(size_t count) noexcept {
    std::span<const uint8_t> skipped;
    return ReadBytes(count, skipped);
  }

  // A little-endian integer or a packed record.
  template <typename T>
  [[nodiscard]] bool Read(T& value) noexcept {
    std::span<const uint8_t> bytes;
    if (!ReadBytes(sizeof(T), bytes))
      return false;
    value = LoadUnaligned<T>(bytes.data());
    return true;
  }

  // A NUL-terminated text. The NUL is consumed and lies right behind the view.
  [[nodiscard]] bool ReadCString(std::string_view& text) noexcept {
    const std::string_view rest(reinterpret_cast<const char*>(rest_.data()), rest_.size());
    const size_t length = rest.find('\0');
    if (length == std::string_view::npos)
      return false;
    text = rest.substr(0, length);
    rest_ = rest_.subspan(length + 1);
    return true;
  }

private:
  std::span<const uint8_t> rest_;
};

} // namespace Common
