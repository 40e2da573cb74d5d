#pragma once

#include <cstdint>

namespace Tol::Errors {

inline constexpr uint32_t NotSupportedYet = 0x1350002;
inline constexpr uint32_t CommandNotCreated = 0x1350015;
inline constexpr uint32_t CommandFailed = 0x1350016;
inline constexpr uint32_t SpecificNotComposite = 0x135002E;
inline constexpr uint32_t Cancelled = 0x1350032; // By a user whose name could not be read.
inline constexpr uint32_t LockNotAcquired = 0x1350040;
inline constexpr uint32_t LockNotReleased = 0x1350047;
inline constexpr uint32_t CancelledByUser = 0x135005E;

// Raised by the host only. An error that contains one of these already is the result of a run.
inline constexpr uint32_t FirstHostResult = 0x1350046;
inline constexpr uint32_t SecondHostResult = 0x135004C;

} // namespace Tol::Errors
