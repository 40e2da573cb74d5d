#include "enterprise/common/tol/command/async_lock.h"

#include <utility>

#include "core/common/error_parameters.h"
#include "core/common/format_message.h"
#include "core/common/trace.h"
#include "core/common/unix/mutex.h"
#include "enterprise/common/async/base_job.h"
#include "enterprise/common/tol/command/command_source.h"
#include "enterprise/common/tol/error_codes.h"

namespace Tol {
namespace {

constexpr Common::SourceFile Source{"enterprise/common/tol/command/async_lock", 0xE0A0F0FE7726E973};

// The host may keep the acquirer as long as it likes, and call it late or more than once; the run takes one answer,
// and only while it waits for one. Any later grant is given back at once.
class LockAcquisitionHandler final : public Locking::Acquirer {
public:
  LockAcquisitionHandler(std::shared_ptr<Locking::AcquiredLock>& slot, Async::ActionHandler& handler)
      : slot_(slot), handler_(&handler) {}

  void OnAcquired(std::shared_ptr<Locking::AcquiredLock> lock) override {
    const Common::ScopedLock guard(mutex_);
    if (!handler_) {
      if (lock)
        ReleaseLock(*lock);
      return;
    }
    slot_ = std::move(lock);
    std::exchange(handler_, nullptr)->Completed(Common::SuccessError);
  }

  void OnError(const std::u16string& text, const Common::Error& error) override {
    const Common::ScopedLock guard(mutex_);
    if (handler_)
      std::exchange(handler_, nullptr)
          ->Completed(Common::Error(Errors::LockNotAcquired, Common::FormatMessage(LockNotAcquiredKey, text),
                                    Source.Tag("OnError", 41))
                          .SetCause(error));
  }

  // The run ends without an answer: the acquisition could not be started.
  void CutOff() {
    const Common::ScopedLock guard(mutex_);
    handler_ = nullptr;
  }

private:
  Common::Mutex mutex_;
  std::shared_ptr<Locking::AcquiredLock>& slot_;
  Async::ActionHandler* handler_; // Null once the run has its answer, or has ended without one.
};

class LockAcquisitionJob final : public Async::BaseJob {
public:
  // Started only once the job has its memory: after the start, the host refers to the acquirer's slot and handler.
  LockAcquisitionJob(Locking::Lock& lock, const std::shared_ptr<LockAcquisitionHandler>& acquirer)
      : token_(Start(lock, acquirer)) {}

  // A host that hands back no token offers no way to stop the acquisition: it ends when the lock is granted.
  void Cancel() override {
    if (token_)
      token_->Cancel();
  }

private:
  static std::shared_ptr<Locking::AcquisitionToken> Start(Locking::Lock& lock,
                                                          const std::shared_ptr<LockAcquisitionHandler>& acquirer) {
    try {
      return lock.StartAcquisition(acquirer);
    } catch (...) {
      acquirer->CutOff();
      throw;
    }
  }

  const std::shared_ptr<Locking::AcquisitionToken> token_;
};

} // namespace

void ReleaseLock(Locking::AcquiredLock& lock) {
  std::u16string name;
  const auto attempt = [&](auto step) {
    try {
      step();
    } catch (const Common::Error& error) {
      Common::TraceError(Common::TraceLevel::Handled,
                         Common::MakeTraceLevelError(Errors::LockNotReleased,
                                                     Common::FormatMessage(LockNotReleasedKey, name),
                                                     CommandSource.Tag("Release", 706))
                             .SetCause(error));
    }
  };
  attempt([&] { name = lock.GetName(); });
  attempt([&] { lock.Release(); });
}

Async::JobPtr AcquireLock::Perform(Async::ActionHandler& handler) {
  return std::make_shared<LockAcquisitionJob>(*lock_, std::make_shared<LockAcquisitionHandler>(slot_, handler));
}

} // namespace Tol
