#pragma once

#include <memory>

#include "enterprise/core/addons/addon.h"

namespace Logging {

// The service add-on whose life cycle registers the module as the post office of the four log classes.
std::unique_ptr<Core::Addon> CreateDmlProviderAddon();

} // namespace Logging
