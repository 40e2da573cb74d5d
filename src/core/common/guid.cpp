#include "core/common/guid.h"

#include <algorithm>
#include <cstdio>

#include "core/common/random.h"
#include "core/common/source_file.h"

namespace Common {
namespace {

constexpr SourceFile Source{"guid"};

constexpr char TextForm[] = "%08X-%04hX-%04hX-%02X%02X-%02X%02X%02X%02X%02X%02X";
constexpr int FieldCount = 11;
constexpr size_t TextLength = 36;

} // namespace

template <typename ByteOrder>
bool GuidTemplate<ByteOrder>::Create(int kind) {
  if (!Source.Check(kind == RandomKind, "false", 56))
    return false;
  RandomBytes(this, sizeof *this);
  Data3 = static_cast<uint16_t>((Data3 & 0x0FFF) | 0x4000);
  Data4[0] = static_cast<uint8_t>((Data4[0] & 0x3F) | 0x80);
  return true;
}

template <typename ByteOrder>
std::string GuidTemplate<ByteOrder>::ToString() const {
  char text[TextLength + 1];
  std::snprintf(text, sizeof text, TextForm, Data1, Data2, Data3, Data4[0], Data4[1], Data4[2], Data4[3], Data4[4],
                Data4[5], Data4[6], Data4[7]);
  return text;
}

template <typename ByteOrder>
bool GuidTemplate<ByteOrder>::Parse(const char* text) {
  if (!Source.Check(text != nullptr, "t", 88))
    return false;
  unsigned first = 0;
  unsigned short second = 0;
  unsigned short third = 0;
  unsigned bytes[sizeof Data4] = {};
  if (std::sscanf(text, TextForm, &first, &second, &third, &bytes[0], &bytes[1], &bytes[2], &bytes[3], &bytes[4],
                  &bytes[5], &bytes[6], &bytes[7]) != FieldCount)
    return false;
  Data1 = first;
  Data2 = second;
  Data3 = third;
  std::ranges::transform(bytes, Data4, [](unsigned byte) { return static_cast<uint8_t>(byte); });
  return true;
}

template struct GuidTemplate<LittleEndian>;

} // namespace Common
