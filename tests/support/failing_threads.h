#pragma once

#include <pthread.h>

#include "core/common/non_copyable.h"

namespace Testing {

// While one exists, no thread can be started: each would need a stack larger than the address space.
class FailingThreads : Common::NonCopyable {
public:
  FailingThreads() {
    pthread_getattr_default_np(&previous_);
    pthread_attr_t impossible;
    pthread_attr_init(&impossible);
    pthread_attr_setstacksize(&impossible, size_t{1} << 60);
    pthread_setattr_default_np(&impossible);
    pthread_attr_destroy(&impossible);
  }

  ~FailingThreads() {
    pthread_setattr_default_np(&previous_);
    pthread_attr_destroy(&previous_);
  }

private:
  pthread_attr_t previous_{};
};

} // namespace Testing
