#pragma once

#include "core/common/source_file.h"

namespace Tol {

// The identity under which every step of a run raises its errors, whichever file holds the step.
inline constexpr Common::SourceFile CommandSource{"enterprise/common/tol/command/command", 0x8D165E86FB8193CE};

} // namespace Tol
