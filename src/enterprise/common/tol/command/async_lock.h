#pragma once

#include <memory>
#include <utility>

#include "enterprise/common/async/action.h"
#include "enterprise/common/locking/lock_manager.h"

namespace Tol {

// Acquires one of the host's locks. The slot is filled before the handler is completed, and must live until then.
class AcquireLock final : public Async::Action {
public:
  AcquireLock(std::shared_ptr<Locking::Lock> lock, std::shared_ptr<Locking::AcquiredLock>& slot)
      : lock_(std::move(lock)), slot_(slot) {}

  Async::JobPtr Perform(Async::ActionHandler& handler) override;

private:
  const std::shared_ptr<Locking::Lock> lock_;
  std::shared_ptr<Locking::AcquiredLock>& slot_;
};

// Releases a held lock, tracing what fails, and lets nothing but a forced unwind out. A lock that cannot tell its name
// is released all the same: held, it would block every later command that needs it.
void ReleaseLock(Locking::AcquiredLock& lock);

} // namespace Tol
