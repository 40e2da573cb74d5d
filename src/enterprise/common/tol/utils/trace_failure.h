#pragma once

#include "core/common/trace.h"

namespace Tol {

// For a step whose failure nobody can act on: traces the error that the call returns or throws, and drops it.
template <typename Call>
void TraceFailure(Call call) {
  Common::Error result;
  try {
    result = call();
  } catch (const Common::Error& error) {
    result = error;
  }
  if (result.Failed())
    Common::TraceError(Common::TraceLevel::Handled, result);
}

} // namespace Tol
