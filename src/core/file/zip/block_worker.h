#pragma once

#include <deque>
#include <functional>
#include <memory>

#include "core/common/unix/mutex.h"
#include "core/common/unix/thread.h"
#include "core/include/file/raw_data.h"

namespace FileZ {

// A thread that runs one step on each queued block, the oldest first.
class BlockWorker : Common::NonCopyable {
public:
  // Must not let an exception out.
  using Step = std::function<void(std::unique_ptr<raw_data> block)>;

  explicit BlockWorker(Step step);
  ~BlockWorker() { Stop(); }

  // False when the thread could not be started, and after Stop.
  bool Running() const { return thread_.GetHandle() != 0; }

  // Only while running. A null block is passed on like any other.
  void Push(std::unique_ptr<raw_data> block);

  // Both return once the step is done with every block.
  void WaitUntilDrained();
  void Stop();

private:
  static uint32_t Run(void* self);
  bool TakeNext(std::unique_ptr<raw_data>& block);

  const Step step_;
  Common::Mutex mutex_;
  Common::Condition wanted_;
  Common::Condition drained_;
  std::deque<std::unique_ptr<raw_data>> queue_;
  bool busy_ = false; // With a block that has left the queue.
  bool stopping_ = false;
  Common::Thread thread_; // Last, because it starts at once.
};

} // namespace FileZ
