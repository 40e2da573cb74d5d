#pragma once

#include "ext/operational_context.h"

namespace Core {

// The order of the operations is fixed.
class OperationalContextAccessor {
public:
  // Asks the host anew on every call. Null when it has no context; a refusal is traced.
  virtual OperationalContext* GetContext() const = 0;
  virtual ~OperationalContextAccessor() = default;
};

const OperationalContextAccessor& GetOperationalContextAccessor();

} // namespace Core
