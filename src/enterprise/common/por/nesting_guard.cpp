/*
 * Counts for each thread how many NestingGuard objects are alive, keeping the number itself in the
 * pointer-sized value of one thread-local slot. The destructor puts back the depth that its
 * constructor read, so guards must end in the reverse order of their making, as locals do.
 */
#include "enterprise/common/por/nesting_guard.h"

#include <bit>

#include "core/common/unix/tls.h"
#include "enterprise/common/por/module_error.h"

namespace Por {
namespace {

constexpr Common::SourceFile Source{"enterprise/common/por/nesting_guard"};

// Per thread, because the recursions pass through operations that have no room for a depth.
class ThreadNesting : Common::NonCopyable {
public:
  ~ThreadNesting() { Common::Tls::Free(key_); }

  uintptr_t Get() const { return reinterpret_cast<uintptr_t>(Common::Tls::GetValue(key_)); }
  void Set(uintptr_t depth) const { Common::Tls::SetValue(key_, std::bit_cast<void*>(depth)); }

private:
  const uint32_t key_ = Common::Tls::Alloc(nullptr);
};

const ThreadNesting& Nesting() {
  static const ThreadNesting nesting;
  return nesting;
}

} // namespace

NestingGuard::NestingGuard() : outerDepth_(Nesting().Get()) {
  // Tested before the depth is raised, because a constructor that throws gets no destructor call
  // to lower it again. With 256 guards alive, the next one throws.
  if (outerDepth_ == MaxNesting)
    throw ModuleError(Errors::NestedTooDeeply, NestedTooDeeplyKey, Source.Tag("NestingGuard", 17));
  Nesting().Set(outerDepth_ + 1);
}

NestingGuard::~NestingGuard() { Nesting().Set(outerDepth_); }

} // namespace Por
