#pragma once

#include <cstdint>
#include <utility>

#include "core/common/error.h"
#include "core/common/error_parameters.h"
#include "enterprise/common/por/error_codes.h"

namespace Por {

// What the model throws. It adds nothing to its base, and is caught as that.
class ModuleError : public Common::Error {
public:
  explicit ModuleError(Common::Error error) noexcept : Error(std::move(error)) {}

  // The usual form: a record of TraceLevelKind with the key's text. Any other record is built first and wrapped.
  ModuleError(uint32_t code, Common::MessageKey message, LineTag tag)
      : Error(Common::MakeTraceLevelError(code, message, tag)) {}
};

} // namespace Por
