/*
 * Numbers the module's errors by area: 0xB7 leads those of the operational context, 0xB9 the
 * service add-ons, 0xC1 the loader.
 */
#pragma once

#include <cstdint>

namespace Core::Errors {

// Operational context
inline constexpr uint32_t ContextNotGiven = 0xB70008;
inline constexpr uint32_t NoOperationalContext = 0xB70010;

// Service add-ons
inline constexpr uint32_t LifeCycleNotCreated = 0xB90015;
inline constexpr uint32_t ServiceNotStarted = 0xB90016;
inline constexpr uint32_t ServiceNotStopped = 0xB90017;

// Add-on loader
inline constexpr uint32_t NullLoaderUsed = 0xC10001;

} // namespace Core::Errors
