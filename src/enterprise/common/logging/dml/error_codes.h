#pragma once

#include <cstdint>

namespace Logging::Errors {

inline constexpr uint32_t BadRequest = 0x24E0002; // The cause says what is wrong with it.
inline constexpr uint32_t NoActivity = 0x24E0003;
inline constexpr uint32_t BadSeverity = 0x24E0004;

} // namespace Logging::Errors
