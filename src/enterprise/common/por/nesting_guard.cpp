#include "enterprise/common/por/nesting_guard.h"

#include "enterprise/common/por/module_error.h"

namespace Por {
namespace {

constexpr Common::SourceFile Source{"enterprise/common/por/nesting_guard"};

// Per thread, because the recursions pass through operations that have no room for a depth.
thread_local unsigned Nesting = 0;

} // namespace

NestingGuard::NestingGuard() {
  if (Nesting == MaxNesting)
    throw ModuleError(Errors::NotAvailable, NestedTooDeeplyKey, Source.Tag("NestingGuard", 17));
  ++Nesting;
}

NestingGuard::~NestingGuard() { --Nesting; }

} // namespace Por
