/*
 * Codes of the log commands' own failures, one returned, one thrown.
 */
#pragma once

#include <cstdint>

namespace Tools::Log::Errors {

inline constexpr uint32_t AccessDenied = 5;
inline constexpr uint32_t NoLogViewManager = 0x1960001;

} // namespace Tools::Log::Errors
