#pragma once

#include <cstdint>

namespace Common {

constexpr uint32_t ErrorModule(uint32_t code) { return code >> 16; }
constexpr uint32_t ErrorCodeNumber(uint32_t code) { return code & 0xFFFF; }

namespace Errors {

inline constexpr uint32_t Posix = 0xFFF1;    // Carries an errno value as its parameter "code".
inline constexpr uint32_t Fallback = 0xFFF2; // The real error's record could not be allocated.

} // namespace Errors
} // namespace Common
