#include "enterprise/common/tol/command/lock_batch.h"

#include "enterprise/common/async/waiting_handler.h"
#include "enterprise/common/tol/command/async_lock.h"
#include "enterprise/common/tol/command/command_source.h"

namespace Tol {

CommandBase::LockBatch::LockBatch(Locking::LockManager& lockManager, CancelHandlerStack& cancelStack)
    : lockManager_(lockManager), cancelStack_(cancelStack) {
  cancelStack_.Push(*this);
}

CommandBase::LockBatch::~LockBatch() {
  cancelStack_.Pop();
  Release();
}

void CommandBase::LockBatch::AddLock(const LockRequest& request) {
  const std::shared_ptr<Locking::Lock> lock = lockManager_.GetLock(request.lockName);
  lock->SetParameter(request.lockParameter);
  requested_.try_emplace(lock->GetName(), lock);
}

Common::Error CommandBase::LockBatch::Cancel(const Common::Error& /*reason*/) {
  jobControl_.RequestCancel();
  return Common::SuccessError;
}

void CommandBase::LockBatch::AcquireAll() {
  try {
    for (; !requested_.empty(); requested_.erase(requested_.begin()))
      Acquire(requested_.begin()->second);
  } catch (const Common::Error&) {
    Release();
    throw;
  }
}

void CommandBase::LockBatch::Acquire(const std::shared_ptr<Locking::Lock>& lock) {
  // The slot is in the list from the start, so no failure can lose a lock that the host has granted.
  AcquireLock action(lock, acquired_.emplace_back());
  Async::WaitingHandler waiting(false);
  jobControl_.Perform(action, &waiting);
  Common::ThrowIfFailed(waiting.Wait(nullptr));
}

void CommandBase::LockBatch::Release() {
  while (!acquired_.empty()) {
    const std::shared_ptr<Locking::AcquiredLock> lock = std::move(acquired_.back());
    acquired_.pop_back();
    if (lock)
      ReleaseLock(*lock);
  }
}

} // namespace Tol
