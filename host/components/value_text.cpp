#include "host/components/value_text.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/common/text_encoding.h"

namespace Host {
namespace {

template <typename To, typename From>
To ConvertBetweenNuls(std::basic_string_view<From> text, bool (*convert)(To&, const From*, size_t)) {
  To whole;
  for (;;) {
    const std::basic_string_view<From> run = text.substr(0, text.find(From{}));
    if (To converted; !run.empty()) {
      convert(converted, run.data(), run.size());
      whole += converted;
    }
    if (run.size() == text.size())
      return whole;
    whole.push_back(0);
    text.remove_prefix(run.size() + 1);
  }
}

} // namespace

std::string EncodeUtf8(std::u16string_view text) { return ConvertBetweenNuls(text, Common::Utf16ToUtf8); }

std::u16string DecodeUtf8(std::string_view text) { return ConvertBetweenNuls(text, Common::Utf8ToUtf16); }

void DecodeUtf8(std::string_view text, std::u16string& decoded) {
  if (text.find('\0') == std::string_view::npos)
    Common::Utf8ToUtf16(decoded, text.data(), text.size());
  else
    decoded = DecodeUtf8(text);
}

namespace {

// The sixteen bytes in the order of the text form, whose fields read most significant first.
using TextOrder = std::array<uint8_t, 16>;

TextOrder InTextOrder(const Common::Guid& guid) {
  const uint32_t data1 = guid.Data1;
  const uint16_t data2 = guid.Data2;
  const uint16_t data3 = guid.Data3;
  TextOrder bytes{static_cast<uint8_t>(data1 >> 24), static_cast<uint8_t>(data1 >> 16),
                  static_cast<uint8_t>(data1 >> 8),  static_cast<uint8_t>(data1),
                  static_cast<uint8_t>(data2 >> 8),  static_cast<uint8_t>(data2),
                  static_cast<uint8_t>(data3 >> 8),  static_cast<uint8_t>(data3)};
  std::copy_n(guid.Data4, 8, bytes.begin() + 8);
  return bytes;
}

Common::Guid FromTextOrder(const TextOrder& bytes) {
  Common::Guid guid;
  guid.Data1 = uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
  guid.Data2 = static_cast<uint16_t>(bytes[4] << 8 | bytes[5]);
  guid.Data3 = static_cast<uint16_t>(bytes[6] << 8 | bytes[7]);
  std::copy_n(bytes.begin() + 8, 8, guid.Data4);
  return guid;
}

// Where each byte's two digits begin: 8-4-4-4-12 digits with dashes between.
constexpr std::array<uint8_t, 16> DigitsAt = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
constexpr size_t DashAt[] = {8, 13, 18, 23};

// The value of each byte as a hexadecimal digit, and -1 for a byte that is none.
constexpr std::array<int16_t, 256> DigitValues = [] {
  std::array<int16_t, 256> values{};
  for (int byte = 0; byte < 256; ++byte) {
    const int lower = byte | 0x20;
    values[static_cast<size_t>(byte)] = static_cast<int16_t>(byte >= '0' && byte <= '9'     ? byte - '0'
                                                             : lower >= 'a' && lower <= 'f' ? lower - 'a' + 10
                                                                                            : -1);
  }
  return values;
}();

// The two upper-case digits of each byte.
constexpr std::array<std::array<char, 2>, 256> DigitPairs = [] {
  constexpr char Digits[] = "0123456789ABCDEF";
  std::array<std::array<char, 2>, 256> pairs{};
  for (size_t byte = 0; byte < 256; ++byte)
    pairs[byte] = {Digits[byte >> 4], Digits[byte & 0xF]};
  return pairs;
}();

} // namespace

std::optional<Common::Guid> ParseGuid(std::string_view text) {
  if (text.size() != std::tuple_size_v<GuidText>)
    return std::nullopt;
  bool valid = true;
  for (const size_t dash : DashAt)
    valid &= text[dash] == '-';
  // One pass without a branch a digit: a digit that is none sets the sign bit of `invalid`.
  int invalid = 0;
  TextOrder bytes;
  for (size_t index = 0; index < bytes.size(); ++index) {
    const int high = DigitValues[static_cast<uint8_t>(text[DigitsAt[index]])];
    const int low = DigitValues[static_cast<uint8_t>(text[DigitsAt[index] + 1])];
    invalid |= high | low;
    bytes[index] = static_cast<uint8_t>(high << 4 | (low & 0xF));
  }
  return valid && invalid >= 0 ? std::optional(FromTextOrder(bytes)) : std::nullopt;
}

GuidText FormatGuid(const Common::Guid& guid) {
  GuidText text;
  for (const size_t dash : DashAt)
    text[dash] = '-';
  const TextOrder bytes = InTextOrder(guid);
  for (size_t index = 0; index < bytes.size(); ++index)
    std::copy_n(DigitPairs[bytes[index]].begin(), 2, text.begin() + DigitsAt[index]);
  return text;
}

} // namespace Host
