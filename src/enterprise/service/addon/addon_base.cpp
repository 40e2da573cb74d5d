/*
 * Wraps the creation of a life cycle, so that a Common::Error from CreateLifeCycle is rethrown
 * with the add-on's name in its message. Exceptions of other types pass through as they are.
 */
#include "enterprise/service/addon/addon_base.h"

#include "core/common/format_message.h"
#include "enterprise/core/error_codes.h"

namespace Core {
namespace {

constexpr Common::SourceFile Source{"enterprise/service/addon/addon_base"};

} // namespace

std::shared_ptr<ServiceAddOnLifeCycle> ServiceAddonBase::GetLifeCycle(Runtime::ComponentAccessor& accessor) {
  try {
    return CreateLifeCycle(accessor);
  } catch (const Common::Error& cause) {
    throw Common::Error(Errors::LifeCycleNotCreated, Common::FormatMessage(LifeCycleNotCreatedKey, GetName()),
                        Source.Tag("GetLifeCycle", 37))
        .SetCause(cause);
  }
}

} // namespace Core
