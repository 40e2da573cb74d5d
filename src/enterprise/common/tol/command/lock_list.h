#pragma once

#include <string>

#include "core/common/non_copyable.h"

namespace Tol {

struct LockRequest {
  std::u16string lockName;
  std::u16string lockParameter; // Means something to the host only.
};

// Where a command declares the locks that it works under. The order of the operations is fixed.
class LockList : Common::NonCopyable {
public:
  virtual ~LockList() = default;

  // A name that is requested twice is acquired once.
  virtual void AddLock(const LockRequest& request) = 0;
};

} // namespace Tol
