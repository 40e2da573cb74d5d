#pragma once

#include <cstdint>

namespace Por::Errors {

inline constexpr uint32_t NotAvailable = 0xFA0001;    // A plain object or a handle lacks what was asked of it.
inline constexpr uint32_t NestedTooDeeply = 0xFA0001; // A tree from outside goes past the nesting limit.
inline constexpr uint32_t TypeMismatch = 0xFA000A;
inline constexpr uint32_t NullArgument = 0xFA000B;
inline constexpr uint32_t PropertyNotFound = 0xFA000D;
inline constexpr uint32_t InvalidPattern = 0xFA000E;
inline constexpr uint32_t IndexOutOfRange = 0xFA000F;
inline constexpr uint32_t MissingTargetProperty = 0xFA0010;
inline constexpr uint32_t AssignKindMismatch = 0xFA0011;
inline constexpr uint32_t MissingTargetTrait = 0xFA0012;
inline constexpr uint32_t FailedToConvert = 0xFA0018;
inline constexpr uint32_t SerializationFailed = 0xFA0019;
inline constexpr uint32_t DeserializationFailed = 0xFA001A;
inline constexpr uint32_t TraitNotUnique = 0xFA001C;
inline constexpr uint32_t TraitNotFound = 0xFA001D;
inline constexpr uint32_t InvalidAccessor = 0xFA0020; // A data accessor reaches no unit.

} // namespace Por::Errors
