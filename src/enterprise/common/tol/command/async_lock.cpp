#include "enterprise/common/tol/command/async_lock.h"

#include <utility>

#include "core/common/error_parameters.h"
#include "core/common/format_message.h"
#include "core/common/host_call.h"
#include "core/common/trace.h"
#include "enterprise/common/async/answer_gate.h"
#include "enterprise/common/async/base_job.h"
#include "enterprise/common/async/error.h"
#include "enterprise/common/async/job_control.h"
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
      : slot_(slot), gate_(handler) {}

  void OnAcquired(std::shared_ptr<Locking::AcquiredLock> lock) override {
    gate_.Answer(
        [&](Async::ActionHandler& run) {
          slot_ = std::move(lock);
          run.Completed(Common::SuccessError);
        },
        [&](bool) {
          if (lock)
            ReleaseLock(*lock);
        });
  }

  void OnError(const std::u16string& text, const Common::Error& error) override {
    gate_.Answer(
        [&](Async::ActionHandler& run) {
          run.Completed(Common::Error(Errors::LockNotAcquired, Common::FormatMessage(LockNotAcquiredKey, text),
                                      Source.Tag("OnError", 41))
                            .SetCause(error));
        },
        [](bool) {});
  }

  // The run stops waiting for the host, as cancelled.
  void StopWaiting(uint32_t line) {
    gate_.Answer(
        [&](Async::ActionHandler& run) { run.Completed(Async::MakeCancelledError(Source.Tag("Cancel", line))); },
        [](bool) {});
  }

  // The run ends without an answer: the acquisition could not be started.
  void CutOff() { gate_.Close(); }

private:
  std::shared_ptr<Locking::AcquiredLock>& slot_; // Filled only while the run waits, so it lives.
  Async::AnswerGate gate_;
};

class LockAcquisitionJob final : public Async::BaseJob {
public:
  // Started only once the job has its memory: after the start, the host refers to the acquirer's slot and handler.
  LockAcquisitionJob(Locking::Lock& lock, std::shared_ptr<LockAcquisitionHandler> acquirer)
      : acquirer_(std::move(acquirer)), token_(Start(lock, acquirer_)) {}

  // A host that hands back no token cannot be told to stop, so the run stops waiting for it. So it does when the
  // thread is cancelled inside the host's Cancel: nobody may wait for the answer then.
  void Cancel() override {
    if (!token_)
      return acquirer_->StopWaiting(75);
    Common::HostCall::Leaving([&] { token_->Cancel(); }, [&] { acquirer_->StopWaiting(79); });
  }

private:
  static std::shared_ptr<Locking::AcquisitionToken> Start(Locking::Lock& lock,
                                                          const std::shared_ptr<LockAcquisitionHandler>& acquirer) {
    return Common::HostCall::Open([&] { return lock.StartAcquisition(acquirer); }, [&] { acquirer->CutOff(); });
  }

  const std::shared_ptr<LockAcquisitionHandler> acquirer_;
  const std::shared_ptr<Locking::AcquisitionToken> token_;
};

} // namespace

// Made wherever nothing may leave: a destructor, a catch block, a late answer on the host's thread. So both calls
// are closed ones, and the release comes whatever asking for the name did.
void ReleaseLock(Locking::AcquiredLock& lock) {
  std::u16string name;
  for (const Common::Error& failure :
       {Common::HostCall::Close([&] { name = lock.GetName(); }, Async::DescribeHostThrow),
        Common::HostCall::Close([&] { lock.Release(); }, Async::DescribeHostThrow)}) {
    if (failure.Failed())
      Common::TraceError(Common::TraceLevel::Handled,
                         Common::MakeTraceLevelError(Errors::LockNotReleased,
                                                     Common::FormatMessage(LockNotReleasedKey, name),
                                                     CommandSource.Tag("Release", 706))
                             .SetCause(failure));
  }
}

Async::JobPtr AcquireLock::Perform(Async::ActionHandler& handler) {
  return std::make_shared<LockAcquisitionJob>(*lock_, std::make_shared<LockAcquisitionHandler>(slot_, handler));
}

} // namespace Tol
