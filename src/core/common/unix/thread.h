#pragma once

#include <pthread.h>

#include <cstdint>

#include "core/common/non_copyable.h"

namespace Common {

enum ThreadPriority : uint32_t { LowestPriority, BelowNormalPriority, NormalPriority, HighestPriority };

// The order of the operations is fixed.
class ThreadAccessor : NonCopyable {
public:
  virtual ~ThreadAccessor() = default;

  // Join the thread. One thread at a time waits. The timed form returns false when the time ran out first.
  virtual void Wait() = 0;
  virtual bool Wait(uint32_t milliseconds) = 0;

  // Cancels the thread wherever it is and joins it. Whatever it held stays held: a last resort.
  virtual void Terminate() = 0;

  // 0 once joined, and for a thread that could not be created.
  virtual pthread_t GetHandle() const = 0;

  virtual void SetPriority(uint32_t priority) = 0;
  virtual uint32_t GetPriority() const = 0;

  // The routine's result; all ones until it has returned.
  virtual uint32_t GetExitCode() const = 0;
};

// Starts at construction, with every signal blocked so that the host's handlers never run on it.
// A failed start is reported; GetHandle is then 0 and waiting returns at once.
// Wait before destroying: a thread that is still running is reported and detached.
class Thread final : public ThreadAccessor {
public:
  // Must not let an exception out.
  using Routine = uint32_t (*)(void* argument);

  Thread(Routine routine, void* argument);
  ~Thread() override;

  void Wait() override;
  bool Wait(uint32_t milliseconds) override;
  void Terminate() override;
  pthread_t GetHandle() const override;
  void SetPriority(uint32_t priority) override;
  uint32_t GetPriority() const override;
  uint32_t GetExitCode() const override;

private:
  struct Record;

  Record* record_; // One reference; the running thread holds the other.
};

} // namespace Common
