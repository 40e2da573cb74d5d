#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

namespace Async {

// The states of a JobControl. "Cancel" below is the job's Cancel, "Perform" the action's.
enum JobState : uint64_t {
  STATE_BEGIN,                             // No run, or one still inside Perform. No cancel pending.
  STATE_RUN,                               // Perform has returned; waiting for the completion.
  STATE_COMPLETED_IN_PERFORM,              // Completed while Perform was running.
  STATE_CANCEL_SCHEDULED_WAIT_ALL,         // A cancel is pending and there is no job to tell yet.
  STATE_CANCEL_SENT_WAIT_COMPLETION,       // The job has been told; waiting for the completion.
  STATE_COMPLETED_CANCEL_SCHEDULED,        // Completed inside Perform, with a cancel pending.
  STATE_CANCEL_AFTER_PERFORM,              // The performing thread is inside Cancel.
  STATE_COMPLETED_IN_CANCEL_AFTER_PERFORM, // Completed during that call.
  STATE_CANCEL_IN_RUN,                     // A cancelling thread is inside Cancel.
  STATE_COMPLETED_IN_CANCEL,               // Completed during that call.
  STATE_FINISH,                            // The run is being finished.
};

// The moves that a JobControl may make, one bit each.
class TransitionSet {
public:
  constexpr TransitionSet() {
    Allow(STATE_BEGIN, {STATE_RUN, STATE_COMPLETED_IN_PERFORM, STATE_CANCEL_SCHEDULED_WAIT_ALL, STATE_FINISH});
    Allow(STATE_RUN, {STATE_CANCEL_IN_RUN, STATE_FINISH});
    Allow(STATE_COMPLETED_IN_PERFORM, {STATE_COMPLETED_CANCEL_SCHEDULED, STATE_FINISH});
    Allow(STATE_CANCEL_SCHEDULED_WAIT_ALL, {STATE_CANCEL_SENT_WAIT_COMPLETION, STATE_COMPLETED_CANCEL_SCHEDULED,
                                            STATE_CANCEL_AFTER_PERFORM, STATE_FINISH});
    Allow(STATE_CANCEL_SENT_WAIT_COMPLETION, {STATE_CANCEL_SCHEDULED_WAIT_ALL, STATE_FINISH});
    Allow(STATE_COMPLETED_CANCEL_SCHEDULED, {STATE_CANCEL_SCHEDULED_WAIT_ALL, STATE_FINISH});
    Allow(STATE_CANCEL_AFTER_PERFORM, {STATE_CANCEL_SENT_WAIT_COMPLETION, STATE_COMPLETED_IN_CANCEL_AFTER_PERFORM});
    Allow(STATE_COMPLETED_IN_CANCEL_AFTER_PERFORM, {STATE_CANCEL_SCHEDULED_WAIT_ALL, STATE_FINISH});
    Allow(STATE_CANCEL_IN_RUN, {STATE_CANCEL_SENT_WAIT_COMPLETION, STATE_COMPLETED_IN_CANCEL});
    Allow(STATE_COMPLETED_IN_CANCEL, {STATE_CANCEL_SCHEDULED_WAIT_ALL, STATE_FINISH});
    Allow(STATE_FINISH, {STATE_BEGIN, STATE_CANCEL_SCHEDULED_WAIT_ALL});
  }

  constexpr bool Allows(JobState from, JobState to) const {
    return (bits_[Bit(from, to) / 8] >> Bit(from, to) % 8 & 1) != 0;
  }

  constexpr const std::array<uint8_t, 16>& Bytes() const { return bits_; }

private:
  static constexpr uint64_t Bit(JobState from, JobState to) { return to * (STATE_FINISH + 1) + from; }

  constexpr void Allow(JobState from, std::initializer_list<JobState> targets) {
    for (const JobState to : targets)
      bits_[Bit(from, to) / 8] |= static_cast<uint8_t>(1U << Bit(from, to) % 8);
  }

  std::array<uint8_t, 16> bits_{};
};

inline constexpr TransitionSet Transitions;

static_assert(Transitions.Bytes() == std::array<uint8_t, 16>{0x00, 0x0C, 0x40, 0x00, 0x62, 0x8D, 0x14, 0x06, 0x20, 0x00,
                                                             0x08, 0x02, 0x00, 0xC8, 0xAF, 0x00});

} // namespace Async
