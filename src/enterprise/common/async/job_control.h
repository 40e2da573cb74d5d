#pragma once

#include <atomic>
#include <cstdint>

#include "enterprise/common/async/action.h"
#include "enterprise/common/async/job_state.h"
#include "enterprise/common/async/operation_description.h"

namespace Async {

// Runs one action at a time and completes the caller's handler exactly once per run, in whatever order the
// completion, the return of the action's Perform and cancel requests arrive, and from whatever threads.
//
// Lock-free: the thread whose compare-and-swap ends a run is the one that finishes it. Nothing touches the
// object once the handler is called, so the handler's owner may then destroy it or start the next run, as long
// as it keeps new RequestCancel calls away from a destroyed object.
class JobControl final : private ActionHandler {
public:
  class PerformExceptionDescription;
  class FinishExceptionDescription;

  JobControl();
  ~JobControl() override;

  // The handler receives the action's result; Errors::ThrewError over a Common::Error that the action threw; or
  // Errors::Cancelled when a pending cancel kept the action from starting. An exception of another type from the
  // action passes through once the handler has received Errors::ThrewStdException or Errors::ThrewUnknownException;
  // so does a cancellation of the thread inside the job's Cancel that Perform calls, unless the job answered first.
  // Returns once the action's Perform has returned; the handler has been called by then, or will be when the job
  // completes. `describable` may be null; otherwise it names the run in failures.
  void Perform(Action& action, ActionHandler* handler, const DescriptiveEntity* describable = nullptr);

  // Any thread, any time. A request that the current run does not honour cancels the next one.
  void RequestCancel();

  JobState State() const { return state_; }
  uint64_t GetId() const { return id_; }

private:
  void Completed(const Common::Error& result) override;

  bool PreventiveCancel();
  Common::Error SafePerform(Action& action);
  void AfterPerform();
  void AfterPerformFailed(const Common::Error& error);
  void CancelJob(JobState cancelling, JobState completedMeanwhile);
  void CancelJobAfterPerform();
  void EndCancelAfterPerform(const Common::Error& error);
  void LeaveCancel(JobState cancelling, JobState completedMeanwhile);
  Common::Error MergeCompletionError(const Common::Error& error) const;
  JobState StateAfterCancelledRun() const;
  void FinishRun(Common::Error result);
  static Common::Error SafeFinishRun(ActionHandler& handler, const Common::Error& result);

  bool Move(JobState from, JobState to);
  bool TryFinish(JobState from, const Common::Error& result);
  void FinishFromOwnedState(JobState from, JobState to, int line);

  std::atomic<JobState> state_{STATE_BEGIN};
  const uint64_t id_;
  ActionHandler* handler_ = nullptr;
  const DescriptiveEntity* describable_ = nullptr;
  Common::Error current_; // Written before, and read after, the move that announces the completion.
  JobPtr job_;
};

namespace Detail {

// Describes an exception from one side of a run.
class SideDescription : public OperationDescription {
public:
  Common::Error DescribeException(const Common::Error& error) const override;
  Common::Error DescribeStdException(const std::exception& exception) const override;
  Common::Error DescribeUnknownException() const override;

protected:
  struct Lines {
    uint32_t error;
    uint32_t stdException;
    uint32_t unknownException;
  };

  SideDescription(Common::MessageKey side, Lines lines) : side_(side), lines_(lines) {}

private:
  Common::MessageKey side_;
  Lines lines_;
};

} // namespace Detail

// For exceptions from the action's Perform.
class JobControl::PerformExceptionDescription final : public Detail::SideDescription {
public:
  PerformExceptionDescription() : SideDescription(PerformSideKey, {50, 55, 60}) {}
};

// For exceptions from the handler's Completed.
class JobControl::FinishExceptionDescription final : public Detail::SideDescription {
public:
  FinishExceptionDescription() : SideDescription(FinishSideKey, {69, 74, 79}) {}
};

// Describes what a host object threw that is no Common::Error, as an exception of a run's finishing side.
inline Common::Error DescribeHostThrow(const std::exception* thrown) {
  return Describing(JobControl::FinishExceptionDescription())(thrown);
}

} // namespace Async
