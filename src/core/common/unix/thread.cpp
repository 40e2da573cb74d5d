/*
 * Runs a routine on a POSIX thread and lets the owner wait for it, cancel it or change its
 * priority. The Thread object and the running thread share a counted record, so either may outlive
 * the other. The record's mutex holds a new thread back until its handle is stored, and guards the
 * finished mark that timed waits sleep on.
 */
#include "core/common/unix/thread.h"

#include <sched.h>

#include <atomic>
#include <bit>
#include <csignal>
#include <optional>
#include <utility>

#include "core/common/source_file.h"
#include "core/common/unix/mutex.h"

namespace Common {
namespace {

constexpr SourceFile Source{"thread_unix"};

struct Scheduling {
  int policy = 0;
  sched_param parameter{};
  int min = 0;
  int max = 0;

  int Midpoint() const { return (min + max) / 2; }
};

std::optional<Scheduling> ReadScheduling(pthread_t handle, int reportLine) {
  Scheduling scheduling;
  if (!Source.Check(pthread_getschedparam(handle, &scheduling.policy, &scheduling.parameter) == 0, "false", reportLine))
    return std::nullopt;
  scheduling.min = sched_get_priority_min(scheduling.policy);
  scheduling.max = sched_get_priority_max(scheduling.policy);
  return scheduling;
}

} // namespace

struct Thread::Record {
  Record(Routine threadRoutine, void* threadArgument) : routine(threadRoutine), argument(threadArgument) {}

  // The caller must not touch the record afterwards: the atomic decrement lets exactly one holder
  // see zero and delete it.
  void Release() {
    if (--references == 0)
      delete this;
  }

  // False when the thread had been marked before. Whoever marks it drops the thread's reference.
  bool MarkFinished() {
    const ScopedLock lock(mutex);
    // Woken waiters need the mutex to test `finished`, so the mark set after the broadcast is
    // still seen.
    condition.Broadcast();
    return !std::exchange(finished, true);
  }

  // Holds no object with a destructor: a cancellation may unwind it from any instruction.
  static void* Trampoline(void* self) {
    auto* record = static_cast<Record*>(self);
    record->mutex.Lock(); // Waits until the creator has stored the handle.
    record->mutex.Unlock();
    // Set only after the mutex is released, as an asynchronous cancellation inside it could leave
    // it locked for good.
    pthread_setcanceltype(PTHREAD_CANCEL_ASYNCHRONOUS, nullptr);
    const uint32_t result = record->routine(record->argument);
    // From here a cancellation can no longer strike between the mark and the release, which would
    // leave the count wrong.
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);

    record->exitCode = result;
    record->MarkFinished();
    record->Release();
    return std::bit_cast<void*>(uintptr_t{result});
  }

  std::atomic<pthread_t> handle{0};
  Mutex mutex;
  Condition condition;
  std::atomic<uint64_t> references{2};
  const Routine routine;
  void* const argument;
  std::atomic<uint32_t> exitCode{~uint32_t{0}};
  bool finished = false;
};

Thread::Thread(Routine routine, void* argument) : record_(new Record(routine, argument)) {
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);

  const ScopedLock lock(record_->mutex);
  pthread_t handle = 0;
  // A new thread inherits its creator's mask, so signals are blocked just for the creation.
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  const bool created = pthread_create(&handle, nullptr, Record::Trampoline, record_) == 0;
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);

  if (Source.Check(created, "!\"pthread_create failed\"", 115)) {
    record_->handle = handle;
  } else {
    // No thread will mark this record or drop the second reference, so both are done here.
    record_->finished = true;
    record_->references = 1;
  }
}

Thread::~Thread() {
  if (!Source.Check(record_->handle == 0, "!Data->Handle && \"Wait() not called for destroying thread.\"", 126))
    pthread_detach(record_->handle);
  record_->Release();
}

void Thread::Wait() {
  const pthread_t handle = record_->handle;
  if (Source.Check(handle != pthread_self(), "Data->Handle != pthread_self()", 163) && handle != 0) {
    pthread_join(handle, nullptr);
    record_->handle = 0;
  }
}

// Sleeps on the mark first because the join itself has no time limit.
bool Thread::Wait(uint32_t milliseconds) {
  {
    const ScopedLock lock(record_->mutex);
    if (!record_->condition.Wait(record_->mutex, milliseconds, [this] { return record_->finished; }))
      return false;
  }
  Wait();
  return true;
}

void Thread::Terminate() {
  Record* record = record_;
  // A thread ending itself never gets back to Trampoline, so it marks and releases here.
  if (record->handle == pthread_self()) {
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
    record->MarkFinished();
    record->Release();
    pthread_exit(nullptr);
  }

  {
    const ScopedLock lock(record->mutex);
    if (record->finished)
      return;
    pthread_cancel(record->handle);
  }
  // Joined without the mutex: a routine that has just returned cannot be cancelled and needs it to finish.
  Wait();
  // True means the cancellation struck before the thread marked itself, so its reference is
  // dropped here. The join has ruled out a concurrent release.
  if (record->MarkFinished())
    record->references = 1;
}

pthread_t Thread::GetHandle() const { return record_->handle; }

void Thread::SetPriority(uint32_t priority) {
  Source.Check(record_->handle != 0, "Data->Handle", 263);
  const ScopedLock lock(record_->mutex);
  if (record_->finished || priority > HighestPriority)
    return;
  if (auto scheduling = ReadScheduling(record_->handle, 226)) {
    // With priorities 1 to 99 the midpoint is 50 and the levels are 1, 49, 50 and 99. The range
    // check above keeps the index inside.
    const int levels[] = {scheduling->min, scheduling->Midpoint() - 1, scheduling->Midpoint(), scheduling->max};
    scheduling->parameter.sched_priority = levels[priority];
    pthread_setschedparam(record_->handle, scheduling->policy, &scheduling->parameter);
  }
}

uint32_t Thread::GetPriority() const {
  Source.Check(record_->handle != 0, "Data->Handle", 272);
  const ScopedLock lock(record_->mutex);
  const auto scheduling = record_->finished ? std::nullopt : ReadScheduling(record_->handle, 255);
  if (!scheduling)
    return NormalPriority;
  // The inverse, in ranges: with 1 to 99, 1 is lowest, 2 to 49 below normal, 50 to 98 normal and
  // 99 highest.
  const int level = scheduling->parameter.sched_priority;
  if (level <= scheduling->min)
    return LowestPriority;
  if (level < scheduling->Midpoint())
    return BelowNormalPriority;
  return level >= scheduling->max ? HighestPriority : NormalPriority;
}

uint32_t Thread::GetExitCode() const { return record_->exitCode; }

} // namespace Common
