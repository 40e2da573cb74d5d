#include "core/common/number_text.h"

#include <algorithm>
#include <string_view>

namespace Common {
namespace {

constexpr unsigned NoDigit = 0x100;

constexpr bool IsHexSuffix(char16_t unit) { return unit == u'h' || unit == u'H'; }
constexpr bool IsHexPrefix(char16_t unit) { return unit == u'x' || unit == u'X'; }

constexpr unsigned DigitValue(char16_t unit) {
  if (unit >= u'0' && unit <= u'9')
    return unit - u'0';
  if (unit >= u'A' && unit <= u'Z')
    return unit - u'A' + 10;
  if (unit >= u'a' && unit <= u'z')
    return unit - u'a' + 10;
  return NoDigit;
}

void FormatHex(char* buffer, uint32_t value, int digits, unsigned flags) {
  const bool upper = (flags & HexUpperMarks) != 0;
  if (flags & (HexPrefix | HexSuffix))
    *buffer++ = '0';
  if (flags & HexPrefix)
    *buffer++ = upper ? 'X' : 'x';
  while (digits-- > 0)
    *buffer++ = "0123456789ABCDEF"[value >> (4 * digits) & 0xF];
  if (flags & HexSuffix)
    *buffer++ = upper ? 'H' : 'h';
  if (flags & HexTerminated)
    *buffer = '\0';
}

} // namespace

bool ParseNumber(uint64_t& output, const char16_t* text, uint8_t base) {
  std::u16string_view rest(text);
  const bool mayBeHex = base == 10;
  if (mayBeHex && rest.empty())
    return false;

  output = 0;
  rest = rest.substr(0, rest.find_last_not_of(u' ') + 1);
  rest.remove_prefix(std::min(rest.find_first_not_of(u' '), rest.size()));
  const bool suffixed = mayBeHex && !rest.empty() && IsHexSuffix(rest.back());
  if (suffixed)
    rest.remove_suffix(1);

  unsigned radix = suffixed ? 16 : base;
  bool prefixed = false;
  bool hasDigits = false;
  for (const char16_t unit : rest) {
    if (mayBeHex && IsHexPrefix(unit)) {
      if (prefixed || !hasDigits || output != 0)
        return false;
      prefixed = true;
      hasDigits = false;
      radix = 16;
      continue;
    }
    const unsigned digit = DigitValue(unit);
    if (digit >= radix || output > (UINT64_MAX - digit) / radix)
      return false;
    output = output * radix + digit;
    hasDigits = true;
  }
  return hasDigits && !(prefixed && suffixed);
}

void FormatHex16(char* buffer, uint16_t value, unsigned flags) { FormatHex(buffer, value, 4, flags); }
void FormatHex32(char* buffer, uint32_t value, unsigned flags) { FormatHex(buffer, value, 8, flags); }

} // namespace Common
