#pragma once

#include <atomic>
#include <cstdint>

#include "core/common/non_copyable.h"

class i_dir;

// Told that entries of a watched directory were created, removed or moved. The order of the operations is fixed,
// and the count is the first field. A watching directory holds one reference; the last to let go deletes it.
class ChangeListener : Common::NonCopyable {
public:
  // Called on the polling thread, once until the watched directory resumes. `dir` is another object for the same
  // directory and lasts for the call only. The listener may resume or stop the watching from here.
  //
  // A call that has begun goes on after the watching has stopped. Must not throw.
  virtual void DirectoryChanged(i_dir* dir) = 0;

  void AddRef() noexcept { ++references_; }

  void Release() noexcept {
    if (--references_ == 0)
      delete this;
  }

protected:
  virtual ~ChangeListener() = default;

private:
  std::atomic<uint64_t> references_{0};
};
