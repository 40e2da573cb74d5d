#include "core/common/wildcard.h"

namespace Common {

bool WildcardMatch(const std::u16string& text, const std::u16string& pattern, char16_t many, char16_t one) {
  constexpr size_t None = std::u16string::npos;
  if (pattern.empty())
    return true;

  // Only the last star needs retrying: whatever an earlier one could absorb, it can absorb as well.
  size_t p = 0;
  size_t star = None;
  size_t starEnd = 0;
  for (size_t t = 0; t < text.size();) {
    if (p < pattern.size() && pattern[p] == many) {
      star = p++;
      starEnd = t;
    } else if (p < pattern.size() && (pattern[p] == one || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (star != None) {
      p = star + 1;
      t = ++starEnd;
    } else {
      return false;
    }
  }
  return pattern.find_first_not_of(many, p) == None;
}

} // namespace Common
