#include "enterprise/common/tol/command/async_lock.h"

#include "core/common/format_message.h"
#include "enterprise/common/async/base_job.h"
#include "enterprise/common/tol/error_codes.h"

namespace Tol {
namespace {

constexpr Common::SourceFile Source{"enterprise/common/tol/command/async_lock", 0xE0A0F0FE7726E973};

class LockAcquisitionHandler final : public Locking::Acquirer {
public:
  LockAcquisitionHandler(std::shared_ptr<Locking::AcquiredLock>& slot, Async::ActionHandler& handler)
      : slot_(slot), handler_(handler) {}

  void OnAcquired(std::shared_ptr<Locking::AcquiredLock> lock) override {
    slot_ = std::move(lock);
    handler_.Completed(Common::SuccessError);
  }

  void OnError(const std::u16string& text, const Common::Error& error) override {
    handler_.Completed(Common::Error(Errors::LockNotAcquired, Common::FormatMessage(LockNotAcquiredKey, text),
                                     Source.Tag("OnError", 41))
                           .SetCause(error));
  }

private:
  std::shared_ptr<Locking::AcquiredLock>& slot_;
  Async::ActionHandler& handler_;
};

class LockAcquisitionJob final : public Async::BaseJob {
public:
  // Started only once the job has its memory: after the start, the host refers to the acquirer's slot and handler.
  LockAcquisitionJob(Locking::Lock& lock, std::shared_ptr<Locking::Acquirer> acquirer)
      : token_(lock.StartAcquisition(std::move(acquirer))) {}

  // A host that hands back no token offers no way to stop the acquisition: it ends when the lock is granted.
  void Cancel() override {
    if (token_)
      token_->Cancel();
  }

private:
  const std::shared_ptr<Locking::AcquisitionToken> token_;
};

} // namespace

Async::JobPtr AcquireLock::Perform(Async::ActionHandler& handler) {
  return std::make_shared<LockAcquisitionJob>(*lock_, std::make_shared<LockAcquisitionHandler>(slot_, handler));
}

} // namespace Tol
