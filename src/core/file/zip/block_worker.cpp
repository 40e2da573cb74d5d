/*
 * Hands blocks to one worker thread in order: wanted_ wakes it for a block or a stop, and drained_
 * wakes waiters once the queue is empty and no step runs.
 */
#include "core/file/zip/block_worker.h"

#include <utility>

namespace FileZ {

BlockWorker::BlockWorker(Step step) : step_(std::move(step)), thread_(Run, this) {}

void BlockWorker::Push(std::unique_ptr<raw_data> block) {
  {
    const Common::ScopedLock lock(mutex_);
    queue_.push_back(std::move(block));
  }
  wanted_.Broadcast();
}

void BlockWorker::WaitUntilDrained() {
  const Common::ScopedLock lock(mutex_);
  drained_.Wait(mutex_, Common::Infinite, [this] { return queue_.empty() && !busy_; });
}

void BlockWorker::Stop() {
  {
    const Common::ScopedLock lock(mutex_);
    stopping_ = true;
  }
  wanted_.Broadcast();
  thread_.Wait();
}

uint32_t BlockWorker::Run(void* self) {
  auto& worker = *static_cast<BlockWorker*>(self);
  for (std::unique_ptr<raw_data> block; worker.TakeNext(block);)
    worker.step_(std::exchange(block, nullptr));
  return 0;
}

bool BlockWorker::TakeNext(std::unique_ptr<raw_data>& block) {
  const Common::ScopedLock lock(mutex_);
  // Coming back for more marks the previous step as finished.
  busy_ = false;
  if (queue_.empty())
    drained_.Broadcast();
  wanted_.Wait(mutex_, Common::Infinite, [this] { return !queue_.empty() || stopping_; });
  // stopping_ counts only once the queue is empty, so blocks pushed before Stop still get their
  // step.
  if (queue_.empty())
    return false;
  block = std::move(queue_.front());
  queue_.pop_front();
  busy_ = true;
  return true;
}

} // namespace FileZ
