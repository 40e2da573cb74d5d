#include "enterprise/common/async/job_control.h"

#include <cxxabi.h>

#include <thread>
#include <utility>

#include "core/common/error_parameters.h"
#include "core/common/format_message.h"
#include "core/common/host_call.h"
#include "core/common/trace.h"
#include "enterprise/common/async/error.h"

namespace Async {
namespace {

constexpr Common::SourceFile Source{"enterprise/common/async/job_control"};

constexpr char SecondPerform[] = "!\"State logic broken. Second Perform() called.\"";
constexpr char PerhapsSecondPerform[] = "!\"State logic broken. Second Perform() called?\"";
constexpr char SecondCompleted[] = "!\"State logic broken. Second Completed() called.\"";
constexpr char PerhapsSecondCompleted[] = "!\"State logic broken. Second Completed() called?\"";
constexpr char LostOwnedState[] = "syncPoint && \"State logic broken.\"";
constexpr char NoCancelPending[] = "State() == STATE_CANCEL_SCHEDULED_WAIT_ALL && \"State logic broken.\"";
constexpr char PrematureDestruction[] =
    "(state == STATE_BEGIN || state == STATE_CANCEL_SCHEDULED_WAIT_ALL) && \"Premature JobControl destruction.\"";

constinit std::atomic<uint64_t> LastJobControlId{0};

// Ends the run from a catch block, where what the handler throws would take the place of the exception that is
// passing on, so it is traced instead.
template <typename End>
void EndWhileAnExceptionPasses(End end) {
  const Common::Error failure = Common::HostCall::Close(end, DescribeHostThrow);
  if (failure.Failed())
    Common::TraceError(Common::TraceLevel::Failure, failure);
}

} // namespace

JobControl::JobControl() : id_(++LastJobControlId), current_(ErrorDescriptor::Get()) {}

JobControl::~JobControl() {
  const JobState state = state_;
  Source.Check(state == STATE_BEGIN || state == STATE_CANCEL_SCHEDULED_WAIT_ALL, PrematureDestruction, 140);
}

void JobControl::Perform(Action& action, ActionHandler* handler, const DescriptiveEntity* describable) {
  handler_ = handler;
  describable_ = describable;
  if (PreventiveCancel())
    return;
  Common::Error error;
  try {
    error = SafePerform(action);
  } catch (const abi::__forced_unwind&) {
    // The thread is being cancelled, and stopping that would abort the process; but the run ends first.
    EndWhileAnExceptionPasses([&] {
      AfterPerformFailed(SafeOperationDescription(PerformExceptionDescription()).DescribeUnknownException());
    });
    throw;
  } catch (...) {
    // The run ends before the exception passes on: unwinding may destroy the handler and the action.
    EndWhileAnExceptionPasses([&] { AfterPerformFailed(DescribeForeignException(PerformExceptionDescription())); });
    throw;
  }
  if (error.Failed())
    AfterPerformFailed(error);
  else
    AfterPerform();
}

bool JobControl::PreventiveCancel() {
  if (state_ != STATE_CANCEL_SCHEDULED_WAIT_ALL)
    return false;
  Source.Check(Move(STATE_CANCEL_SCHEDULED_WAIT_ALL, STATE_FINISH), SecondPerform, 152);
  FinishRun(MakeCancelledError(Source.Tag("PreventiveCancel", 155)));
  return true;
}

Common::Error JobControl::SafePerform(Action& action) {
  try {
    job_ = action.Perform(*this);
    return Common::SuccessError;
  } catch (const Common::Error&) {
    return DescribeCurrentException(PerformExceptionDescription());
  }
}

void JobControl::AfterPerform() {
  for (;; std::this_thread::yield()) {
    switch (const JobState state = state_) {
    case STATE_BEGIN:
      if (Move(state, STATE_RUN))
        return;
      break;
    case STATE_COMPLETED_IN_PERFORM:
      if (TryFinish(state, current_))
        return;
      break;
    case STATE_CANCEL_SCHEDULED_WAIT_ALL:
      if (!job_) {
        if (Move(state, STATE_CANCEL_SENT_WAIT_COMPLETION))
          return;
      } else if (Move(state, STATE_CANCEL_AFTER_PERFORM)) {
        return CancelJobAfterPerform();
      }
      break;
    case STATE_COMPLETED_CANCEL_SCHEDULED:
      return FinishFromOwnedState(state, STATE_CANCEL_SCHEDULED_WAIT_ALL, 270);
    case STATE_CANCEL_AFTER_PERFORM:
    case STATE_COMPLETED_IN_CANCEL_AFTER_PERFORM:
      return; // The thread inside CancelJob leaves these.
    case STATE_RUN:
      return Source.Report(SecondPerform, 220);
    case STATE_CANCEL_SENT_WAIT_COMPLETION:
      return Source.Report(SecondPerform, 259);
    case STATE_CANCEL_IN_RUN:
      return Source.Report(SecondPerform, 302);
    case STATE_COMPLETED_IN_CANCEL:
      return Source.Report(SecondPerform, 309);
    case STATE_FINISH:
      break;
    }
  }
}

void JobControl::AfterPerformFailed(const Common::Error& error) {
  Common::TraceError(Common::TraceLevel::Failure, error);
  current_ = error;
  for (;; std::this_thread::yield()) {
    switch (const JobState state = state_) {
    case STATE_BEGIN:
    case STATE_COMPLETED_IN_PERFORM:
    case STATE_CANCEL_SCHEDULED_WAIT_ALL:
      if (TryFinish(state, current_))
        return;
      break;
    case STATE_COMPLETED_CANCEL_SCHEDULED:
      return FinishFromOwnedState(state, STATE_FINISH, 380);
    case STATE_COMPLETED_IN_CANCEL_AFTER_PERFORM:
      return FinishFromOwnedState(state, STATE_FINISH, 400);
    case STATE_RUN:
      return Source.Report(SecondPerform, 342);
    case STATE_CANCEL_SENT_WAIT_COMPLETION:
      return Source.Report(SecondPerform, 370);
    case STATE_CANCEL_AFTER_PERFORM:
      return Source.Report(PerhapsSecondPerform, 390);
    case STATE_CANCEL_IN_RUN:
      return Source.Report(SecondPerform, 410);
    case STATE_COMPLETED_IN_CANCEL:
      return Source.Report(SecondPerform, 417);
    case STATE_FINISH:
      break;
    }
  }
}

void JobControl::Completed(const Common::Error& result) {
  current_ = MergeCompletionError(result);
  for (;; std::this_thread::yield()) {
    switch (const JobState state = state_) {
    case STATE_BEGIN:
      if (Move(state, STATE_COMPLETED_IN_PERFORM))
        return;
      break;
    case STATE_RUN:
      if (TryFinish(state, result))
        return;
      break;
    case STATE_CANCEL_SCHEDULED_WAIT_ALL:
      if (Move(state, STATE_COMPLETED_CANCEL_SCHEDULED))
        return;
      break;
    case STATE_CANCEL_SENT_WAIT_COMPLETION:
      return FinishFromOwnedState(state, StateAfterCancelledRun(), 498);
    case STATE_CANCEL_AFTER_PERFORM:
      if (Move(state, STATE_COMPLETED_IN_CANCEL_AFTER_PERFORM))
        return;
      break;
    case STATE_CANCEL_IN_RUN:
      if (Move(state, STATE_COMPLETED_IN_CANCEL))
        return;
      break;
    case STATE_COMPLETED_IN_PERFORM:
      return Source.Report(SecondCompleted, 478);
    case STATE_COMPLETED_CANCEL_SCHEDULED:
      return Source.Report(SecondCompleted, 506);
    case STATE_COMPLETED_IN_CANCEL_AFTER_PERFORM:
      return Source.Report(SecondCompleted, 523);
    case STATE_COMPLETED_IN_CANCEL:
      return Source.Report(PerhapsSecondCompleted, 540);
    case STATE_FINISH:
      break;
    }
  }
}

void JobControl::RequestCancel() {
  for (;;) {
    switch (const JobState state = state_) {
    case STATE_BEGIN:
    case STATE_FINISH:
      if (Move(state, STATE_CANCEL_SCHEDULED_WAIT_ALL))
        return;
      break;
    case STATE_RUN:
      if (Move(state, STATE_CANCEL_IN_RUN))
        return CancelJob(STATE_CANCEL_IN_RUN, STATE_COMPLETED_IN_CANCEL);
      break;
    case STATE_COMPLETED_IN_PERFORM:
      if (Move(state, STATE_COMPLETED_CANCEL_SCHEDULED))
        return;
      break;
    default:
      return; // A cancel is already pending or under way.
    }
  }
}

// Only the thread that entered `cancelling` leaves it, so the run cannot finish, and the job cannot be
// destroyed, while that thread is inside the job's Cancel. What the Cancel throws reaches the canceller.
void JobControl::CancelJob(JobState cancelling, JobState completedMeanwhile) {
  Common::HostCall::Open(
      [&] {
        if (job_)
          job_->Cancel();
      },
      [&] { EndWhileAnExceptionPasses([&] { LeaveCancel(cancelling, completedMeanwhile); }); });
  LeaveCancel(cancelling, completedMeanwhile);
}

// The run may still be open here, waiting for the job, so a failing Cancel is only traced: were it to leave
// Perform, the caller would unwind the handler and the action that the job still completes into.
//
// A cancellation of the thread inside the Cancel ends the run first, as for a cancellation inside the action, since
// the caller unwinds the handler that the run would complete.
void JobControl::CancelJobAfterPerform() {
  const PerformExceptionDescription description;
  const Common::Error failure = Common::HostCall::Settle(
      [&] {
        Common::HostCall::Leaving(
            [&] {
              if (job_)
                job_->Cancel();
            },
            [&] {
              EndWhileAnExceptionPasses(
                  [&] { EndCancelAfterPerform(SafeOperationDescription(description).DescribeUnknownException()); });
            });
      },
      Describing(description));
  if (failure.Failed())
    Common::TraceError(Common::TraceLevel::Failure, failure);
  LeaveCancel(STATE_CANCEL_AFTER_PERFORM, STATE_COMPLETED_IN_CANCEL_AFTER_PERFORM);
}

// Ends a run whose thread leaves the job's Cancel for good, with the job's result when it came during that Cancel.
void JobControl::EndCancelAfterPerform(const Common::Error& error) {
  if (!Move(STATE_CANCEL_AFTER_PERFORM, STATE_CANCEL_SENT_WAIT_COMPLETION))
    return FinishFromOwnedState(STATE_COMPLETED_IN_CANCEL_AFTER_PERFORM, StateAfterCancelledRun(), 293);
  Common::TraceError(Common::TraceLevel::Failure, error);
  // A completion that comes first finishes the run itself.
  while (!TryFinish(STATE_CANCEL_SENT_WAIT_COMPLETION, error) && state_ == STATE_FINISH)
    std::this_thread::yield();
}

void JobControl::LeaveCancel(JobState cancelling, JobState completedMeanwhile) {
  if (!Move(cancelling, STATE_CANCEL_SENT_WAIT_COMPLETION))
    FinishFromOwnedState(completedMeanwhile, StateAfterCancelledRun(), 293);
}

Common::Error JobControl::MergeCompletionError(const Common::Error& error) const {
  if (!error.Failed() || !describable_)
    return error;
  try {
    return MakeDescriptionError(describable_->Describe()).SetCause(error);
  } catch (const Common::Error&) {
    return error;
  }
}

JobState JobControl::StateAfterCancelledRun() const {
  return current_.Contains(Errors::Cancelled) ? STATE_FINISH : STATE_CANCEL_SCHEDULED_WAIT_ALL;
}

// Takes the result by value because `current_` is reset here.
void JobControl::FinishRun(Common::Error result) { // NOLINT(performance-unnecessary-value-param)
  ActionHandler* handler = std::exchange(handler_, nullptr);
  current_ = ErrorDescriptor::Get();
  const JobPtr job = std::move(job_);
  if (!Move(STATE_FINISH, STATE_BEGIN))
    Source.Check(state_ == STATE_CANCEL_SCHEDULED_WAIT_ALL, NoCancelPending, 661);

  const Common::Error failure =
      handler ? SafeFinishRun(*handler, result)
              : Common::Error(Errors::NullHandler, "Can't perform JobControl::SafeFinishRun with null handler.",
                              Source.Tag("FinishRun", 665));
  if (failure.Failed())
    Common::TraceError(Common::TraceLevel::Failure, failure);
}

Common::Error JobControl::SafeFinishRun(ActionHandler& handler, const Common::Error& result) {
  try {
    handler.Completed(result);
    return Common::SuccessError;
  } catch (const Common::Error&) {
    return DescribeCurrentException(FinishExceptionDescription());
  }
}

bool JobControl::Move(JobState from, JobState to) {
  return Transitions.Allows(from, to) && state_.compare_exchange_strong(from, to);
}

bool JobControl::TryFinish(JobState from, const Common::Error& result) {
  if (!Move(from, STATE_FINISH))
    return false;
  FinishRun(result);
  return true;
}

// For the states that no other thread may leave, where a failed move means misuse and not a lost race.
void JobControl::FinishFromOwnedState(JobState from, JobState to, int line) {
  Source.Check(Move(from, to), LostOwnedState, line);
  FinishRun(current_);
}

namespace Detail {

Common::Error SideDescription::DescribeException(const Common::Error& error) const {
  return Common::MakeTraceLevelError(Errors::ThrewError,
                                     Common::FormatMessage(OperationThrewErrorKey, Common::GetLocalizedText(side_)),
                                     Source.Tag("DescribeException", lines_.error))
      .SetCause(error);
}

Common::Error SideDescription::DescribeStdException(const std::exception& exception) const {
  return Common::MakeTraceLevelError(
      Errors::ThrewStdException,
      Common::FormatMessage(OperationThrewStdExceptionKey, Common::GetLocalizedText(side_), exception.what()),
      Source.Tag("DescribeStdException", lines_.stdException));
}

Common::Error SideDescription::DescribeUnknownException() const {
  return Common::MakeTraceLevelError(
      Errors::ThrewUnknownException,
      Common::FormatMessage(OperationThrewUnknownExceptionKey, Common::GetLocalizedText(side_)),
      Source.Tag("DescribeUnknownException", lines_.unknownException));
}

} // namespace Detail
} // namespace Async
