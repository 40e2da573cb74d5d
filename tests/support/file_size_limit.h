#pragma once

#include <sys/resource.h>

#include "core/common/non_copyable.h"

namespace Testing {

// While one exists, neither this process nor one that it starts can make a file larger than this.
class FileSizeLimit : Common::NonCopyable {
public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &usual_);
    const rlimit tight{bytes, usual_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &tight);
  }

  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &usual_); }

private:
  rlimit usual_{};
};

} // namespace Testing
