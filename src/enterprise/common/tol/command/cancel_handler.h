#pragma once

#include "core/common/error.h"
#include "core/common/non_copyable.h"

namespace Tol {

// Shared with the host: the order of the operations is fixed.
class CancelHandler : Common::NonCopyable {
public:
  virtual ~CancelHandler() = default;

  // Any thread, and possibly more than once. Asks the work to stop and does not wait for it.
  virtual Common::Error Cancel(const Common::Error& reason) = 0;
};

} // namespace Tol
