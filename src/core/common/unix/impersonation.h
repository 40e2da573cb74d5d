#pragma once

#include "core/common/non_copyable.h"

namespace Common {

// The identity that a thread has assumed. Threads assume none on this platform, so the handle is always null.
struct ThreadToken {
  void* handle = nullptr;
};

// Marks a scope that runs with the service's own identity, which on this platform every scope does.
class [[maybe_unused]] ImpersonationRemover : NonCopyable {
public:
  const ThreadToken token{};
};

} // namespace Common
