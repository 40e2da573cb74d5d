#pragma once

#include <vector>

#include "core/common/unix/mutex.h"
#include "enterprise/common/tol/command/cancel_handler.h"

namespace Tol {

// Passes a cancel on to its handlers, the last pushed first, and stays cancelled for good. Any thread; a handler
// may push and pop from within its Cancel.
class CancelHandlerStack final : public CancelHandler {
public:
  // The handler is not owned. When the stack is already cancelled, it is told at once.
  void Push(CancelHandler& handler);

  // Waits for a Cancel that is under way on another thread, so the handler may be destroyed afterwards.
  void Pop();

  // Always succeeds: the failure of a handler is traced and keeps no other from being told. The first exception of
  // another type, or a cancellation of the thread inside a handler, passes on once every handler has been told.
  Common::Error Cancel(const Common::Error& reason) override;

private:
  std::vector<CancelHandler*> handlers_;
  Common::Mutex mutex_;
  bool cancelled_ = false;
  Common::Error reason_; // Of the latest cancel.
};

} // namespace Tol
