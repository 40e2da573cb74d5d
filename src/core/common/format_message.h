#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/localized_text.h"
#include "core/common/text_encoding.h"

namespace Common {

// The index that the digits of a placeholder stand for, cut to 32 bits.
uint32_t ParsePlaceholderIndex(std::u16string_view digits);

// Replaces "{0}", "{1}" ... by the arguments. Inserted text is not scanned again, and the first index without
// an argument leaves the rest of the pattern as it is.
std::u16string SubstitutePlaceholders(const std::u16string& pattern, const std::vector<std::u16string>& arguments);

namespace Detail {

inline std::u16string ToMessageArgument(const char16_t* text) { return text ? text : u""; }
inline std::u16string ToMessageArgument(const std::u16string& text) { return text; }
inline std::u16string ToMessageArgument(const char* text) { return FromUtf8(text); }
inline std::u16string ToMessageArgument(const std::string& text) { return FromUtf8(text); }
inline std::u16string ToMessageArgument(uint64_t number) { return FromUtf8(std::to_string(number)); }

} // namespace Detail

// Arguments are UTF-16 texts, UTF-8 texts or unsigned numbers. A null pattern or argument counts as empty.
template <typename... Arguments>
std::u16string FormatMessage(const char16_t* pattern, const Arguments&... arguments) {
  return SubstitutePlaceholders(Detail::ToMessageArgument(pattern), {Detail::ToMessageArgument(arguments)...});
}

template <typename... Arguments>
std::u16string FormatMessage(MessageKey pattern, const Arguments&... arguments) {
  return FormatMessage(GetLocalizedText(pattern), arguments...);
}

} // namespace Common
