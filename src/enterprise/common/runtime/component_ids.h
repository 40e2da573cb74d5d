#pragma once

#include <cstdint>

// The numbers of the host's components that the module uses.
namespace Runtime::ComponentIds {

inline constexpr uint32_t LogViewManager = 179;
inline constexpr uint32_t ConnectivityProvider = 185;
inline constexpr uint32_t PostOfficeRegistry = 284;
inline constexpr uint32_t LockManager = 527;

} // namespace Runtime::ComponentIds
