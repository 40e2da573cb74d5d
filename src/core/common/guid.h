#pragma once

#include <compare>
#include <cstdint>
#include <cstring>
#include <string>

// The byte order of a GUID's three integer fields.
struct LittleEndian {};

namespace Common {

// Shared with the host by layout, and embedded in its records without padding.
// The null GUID is all zeros; that is what a default-constructed one holds.
template <typename ByteOrder>
struct [[gnu::packed]] GuidTemplate {
  uint32_t Data1 = 0;
  uint16_t Data2 = 0;
  uint16_t Data3 = 0;
  uint8_t Data4[8] = {};

  static constexpr int RandomKind = 0;

  // Becomes a new version 4 GUID. Any other kind than RandomKind is reported and changes nothing.
  bool Create(int kind);

  // 36 characters, upper case, no braces.
  std::string ToString() const;

  // Reads the text form in either case and ignores what follows it. Changes nothing on failure.
  bool Parse(const char* text);

  friend bool operator==(const GuidTemplate& left, const GuidTemplate& right) {
    return std::memcmp(&left, &right, sizeof left) == 0;
  }

  friend std::strong_ordering operator<=>(const GuidTemplate& left, const GuidTemplate& right) {
    const auto integers = [](const GuidTemplate& guid) {
      return uint64_t{guid.Data1} << 32 | uint64_t{guid.Data2} << 16 | guid.Data3;
    };
    const auto order = integers(left) <=> integers(right);
    return std::is_neq(order) ? order : std::memcmp(left.Data4, right.Data4, sizeof left.Data4) <=> 0;
  }
};

extern template struct GuidTemplate<LittleEndian>;
using Guid = GuidTemplate<LittleEndian>;

static_assert(sizeof(Guid) == 16 && alignof(Guid) == 1);

} // namespace Common
