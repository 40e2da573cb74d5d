#pragma once

#include <cstdint>
#include <string>

#include "core/common/error.h"
#include "enterprise/common/por/name.h"

namespace Por::Util {

// "nil" to "composite"; the decimal digits of an index that is no kind.
std::u16string ValueTypeName(uint32_t kind);

namespace Detail {

// Errors::TypeMismatch. Each traces the call stack first, which makes them far too slow for probing a kind.
Common::Error MakeTypeMismatchError();
Common::Error MakeTypeMismatchError(uint32_t expected, uint32_t actual);
Common::Error MakePropertyTypeMismatchError(const Name& name, uint32_t expected, uint32_t actual);

// Throw the same as ModuleError.
[[noreturn]] void ThrowTypeMismatch();
[[noreturn]] void ThrowTypeMismatch(uint32_t expected, uint32_t actual);

} // namespace Detail
} // namespace Por::Util
