#pragma once

#include <cstdint>

#include "core/common/error.h"
#include "core/common/non_copyable.h"
#include "enterprise/common/por/name.h"

namespace Por {

// Hears of the failures of a plain object's accessors. When it returns, the accessor goes on with a fail-safe
// result; when it throws, the access ends with that error. The order of the operations is fixed.
class ErrorHandler : Common::NonCopyable {
public:
  virtual ~ErrorHandler() = default;

  virtual void PropertyNotFound(const Name& property) = 0;
  virtual void PropertyTypeMismatch(const Name& property, uint32_t expectedKind, uint32_t actualKind) = 0;
  virtual void PropertyProcessingError(const Name& property, const Common::Error& cause) = 0;
};

} // namespace Por
