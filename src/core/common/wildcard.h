#pragma once

#include <string>

namespace Common {

// Whether the whole text matches the pattern, in which `many` stands for any run of units and `one` for any
// single unit. The empty pattern matches every text.
bool WildcardMatch(const std::u16string& text, const std::u16string& pattern, char16_t many, char16_t one);

} // namespace Common
