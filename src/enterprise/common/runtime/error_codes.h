#pragma once

#include <cstdint>

namespace Runtime::Errors {

inline constexpr uint32_t ComponentNotFound = 0xAC0002;
inline constexpr uint32_t ComponentBadCast = 0x17E0019; // The component is there but lacks the interface.

} // namespace Runtime::Errors
