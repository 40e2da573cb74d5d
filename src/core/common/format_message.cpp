#include "core/common/format_message.h"

#include <algorithm>
#include <cstdlib>

namespace Common {

uint32_t ParsePlaceholderIndex(std::u16string_view digits) {
  char narrow[64] = {};
  std::ranges::transform(digits.substr(0, sizeof narrow - 1), narrow,
                         [](char16_t unit) { return static_cast<char>(unit); });
  return static_cast<uint32_t>(std::strtoull(narrow, nullptr, 10));
}

std::u16string SubstitutePlaceholders(const std::u16string& pattern, const std::vector<std::u16string>& arguments) {
  constexpr size_t None = std::u16string::npos;
  std::u16string result = pattern;
  for (size_t open = result.find(u'{'); open != None;) {
    const size_t digits = open + 1;
    size_t next = result.find_first_not_of(u"0123456789", digits);
    if (next != None && next != digits && result[next] == u'}') {
      const uint32_t index = ParsePlaceholderIndex(std::u16string_view(result).substr(digits, next - digits));
      if (index >= arguments.size())
        break;
      result.replace(open, next + 1 - open, arguments[index]);
      next = open + arguments[index].size();
    }
    open = result.find(u'{', next);
  }
  return result;
}

} // namespace Common
