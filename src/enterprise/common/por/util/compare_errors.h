#pragma once

#include <cstdint>

#include "core/common/error.h"

namespace Por::Util {

// -1, 0 or 1: by code, then by causes, then by parameters. Messages and line tags take no part.
int32_t CompareErrors(const Common::Error& left, const Common::Error& right);

} // namespace Por::Util
