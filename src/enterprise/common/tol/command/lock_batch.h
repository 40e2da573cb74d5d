#pragma once

#include <list>
#include <map>

#include "enterprise/common/async/job_control.h"
#include "enterprise/common/locking/lock_manager.h"
#include "enterprise/common/tol/command/command_base.h"

namespace Tol {

// The locks of one run. It stands on the command's cancel stack for as long as it exists, and releases at its end
// whatever it holds. Only Cancel may come from another thread.
class CommandBase::LockBatch final : public LockList, public CancelHandler {
public:
  LockBatch(Locking::LockManager& lockManager, CancelHandlerStack& cancelStack);
  ~LockBatch() override;

  void AddLock(const LockRequest& request) override;
  Common::Error Cancel(const Common::Error& reason) override;

  // Blocks until every requested lock is held, or throws and holds none. Locks are taken in the order of their
  // names, so commands that want the same ones cannot deadlock.
  void AcquireAll();

  // The last acquired first. What the host throws is traced and keeps no other lock held (ReleaseLock).
  void Release();

private:
  void Acquire(const std::shared_ptr<Locking::Lock>& lock);

  Locking::LockManager& lockManager_;
  CancelHandlerStack& cancelStack_;
  std::map<std::u16string, std::shared_ptr<Locking::Lock>> requested_;
  std::list<std::shared_ptr<Locking::AcquiredLock>> acquired_; // The last is empty while it is awaited.
  Async::JobControl jobControl_;
};

} // namespace Tol
