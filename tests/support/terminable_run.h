#pragma once

#include <unistd.h>

#include <functional>
#include <utility>

#include "core/common/non_copyable.h"
#include "core/common/unix/event.h"
#include "core/common/unix/thread.h"

namespace Testing {

// Runs a body on a thread of the module's own kind, which the test cancels wherever the body blocks, as a host may
// cancel one of its threads.
class TerminableRun : Common::NonCopyable {
public:
  explicit TerminableRun(std::function<void()> body) : body_(std::move(body)), thread_(&Run, &body_) {}

  // Cancels the thread and joins it. True once it has ended.
  bool Terminate() {
    thread_.Terminate();
    return thread_.Wait(0);
  }

private:
  static uint32_t Run(void* body) {
    (*static_cast<std::function<void()>*>(body))();
    return 0;
  }

  std::function<void()> body_; // Before the thread, which starts with it.
  Common::Thread thread_;
};

// For a host's call in which the test cancels the calling thread: tells the test that the thread got there, then
// blocks until the cancellation ends it.
[[noreturn]] inline void BlockUntilTerminated(Common::Event& reached) {
  reached.Set();
  for (;;)
    pause();
}

} // namespace Testing
