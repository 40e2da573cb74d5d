#pragma once

#include <cstdint>

namespace Async::Errors {

inline constexpr uint32_t NotCompleted = 0xF90001;
inline constexpr uint32_t Cancelled = 0xF90002;
inline constexpr uint32_t Described = 0xF90004;
inline constexpr uint32_t ThrewError = 0xF90006;
inline constexpr uint32_t ThrewStdException = 0xF90007;
inline constexpr uint32_t ThrewUnknownException = 0xF90008;
inline constexpr uint32_t NullHandler = 0xF90015;

// Raised by the host only. The module treats a chain that holds one like a cancellation.
inline constexpr uint32_t HostStoppedJob = 0xF9000A;
inline constexpr uint32_t HostDroppedJob = 0xF90017;

} // namespace Async::Errors
