/*
 * Throws ModuleError with Errors::NullArgument, under the caller's tag, when an owning pointer is
 * empty.
 */
#pragma once

#include <memory>

#include "enterprise/common/por/module_error.h"

namespace Por {

template <typename Item>
void CheckNotNull(const std::unique_ptr<Item>& item, const LineTag& tag) {
  if (!item) [[unlikely]]
    throw ModuleError(Errors::NullArgument, NullArgumentKey, tag);
}

} // namespace Por
