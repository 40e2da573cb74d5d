#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace Por {

// For a literal, `size` includes the terminating NUL.
constexpr uint64_t HashName(const char* bytes, size_t size) noexcept {
  uint64_t hash = 0;
  for (size_t i = 0; i < size; ++i)
    hash ^= (hash << 6) + (hash >> 2) + 0x9E3779B9u + static_cast<uint8_t>(bytes[i]);
  return hash;
}

// The key of a property or trait, in UTF-8. Shared with the host by layout. Names compare by the bytes of their
// text alone.
class Name {
public:
  Name() noexcept = default;

  // Refers to the literal, as every copy will: the array must have static lifetime.
  template <size_t Size>
  Name(const char (&literal)[Size]) noexcept : text_(literal), hash_(HashName(literal, Size)) {}

  // A buffer is no literal.
  template <size_t Size>
  Name(char (&buffer)[Size]) = delete;

  // Owns its characters and has hash 0.
  explicit Name(std::string text) noexcept : ownText_(std::move(text)), text_(ownText_.c_str()) {}

  Name(const Name& other) : text_(other.text_), hash_(other.hash_) {
    if (other.OwnsText()) {
      ownText_ = other.ownText_;
      text_ = ownText_.c_str();
    }
  }

  Name(Name&& other) noexcept { *this = std::move(other); }

  Name& operator=(const Name& other) { return *this = Name(other); }

  Name& operator=(Name&& other) noexcept {
    if (this == &other)
      return *this;
    hash_ = other.hash_;
    if (other.OwnsText()) {
      ownText_ = std::move(other.ownText_);
      text_ = ownText_.c_str();
      other.text_ = "";
    } else {
      ownText_.clear();
      text_ = other.text_;
    }
    return *this;
  }

  // Never null.
  const char* Text() const noexcept { return text_; }
  uint64_t Hash() const noexcept { return hash_; }
  bool IsEmpty() const noexcept { return *text_ == '\0'; }

  friend bool operator==(const Name& left, const Name& right) noexcept { return std::is_eq(left <=> right); }
  friend std::strong_ordering operator<=>(const Name& left, const Name& right) noexcept {
    return std::strcmp(left.text_, right.text_) <=> 0;
  }

private:
  bool OwnsText() const noexcept { return text_ == ownText_.c_str(); }

  std::string ownText_;
  const char* text_ = "";
  uint64_t hash_ = 0;
};

} // namespace Por
