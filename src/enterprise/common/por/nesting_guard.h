#pragma once

#include <cstdint>

#include "core/common/non_copyable.h"

namespace Por {

// Far beyond any tree of real use, and well within a thread's stack.
inline constexpr unsigned MaxNesting = 256;

// Stands in each level of a recursion that follows a tree from outside. Throws Errors::NestedTooDeeply when the
// calling thread is already MaxNesting levels down.
class NestingGuard : Common::NonCopyable {
public:
  NestingGuard();
  ~NestingGuard();

private:
  const uintptr_t outerDepth_;
};

} // namespace Por
