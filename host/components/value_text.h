#pragma once

// Values as the host's files and command line spell them.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/guid.h"

namespace Host {

// Unlike the runtime's conversions, these go on past a NUL.
std::string EncodeUtf8(std::u16string_view text);
std::u16string DecodeUtf8(std::string_view text);
void DecodeUtf8(std::string_view text, std::u16string& decoded);

// The text form in either case, and nothing else.
std::optional<Common::Guid> ParseGuid(std::string_view text);

// The text form, in upper case.
using GuidText = std::array<char, 36>;
GuidText FormatGuid(const Common::Guid& guid);
inline std::string_view View(const GuidText& text) { return {text.data(), text.size()}; }

} // namespace Host
