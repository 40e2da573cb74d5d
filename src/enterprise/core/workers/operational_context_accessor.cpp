/*
 * Fetches the host's operational context through a single object that holds no state and is
 * initialized at compile time, so other static initializers can already use it.
 */
#include "enterprise/core/workers/operational_context_accessor.h"

#include "core/common/trace.h"
#include "enterprise/core/error_codes.h"

namespace Core {
namespace {

constexpr Common::SourceFile Source{"enterprise/core/workers/operational_context_accessor_impl"};

constexpr uint32_t ContextVersion = 1;

class OperationalContextAccessorImpl final : public OperationalContextAccessor {
public:
  OperationalContext* GetContext() const override {
    OperationalContext* context = nullptr;
    if (GetOperationalContext(&context, ContextVersion))
      return context;
    // The caller sees only null, so the reason is left in the trace; CheckUserAdminRights, for
    // one, then returns an error of its own.
    Common::TraceError(Common::TraceLevel::Handled, {Errors::ContextNotGiven, Source.Tag("GetContext", 46)});
    return nullptr;
  }
};

constinit const OperationalContextAccessorImpl Accessor;

} // namespace

const OperationalContextAccessor& GetOperationalContextAccessor() { return Accessor; }

} // namespace Core
