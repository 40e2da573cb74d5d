#include "enterprise/common/tol/utils/not_supported_yet.h"

#include "core/common/error.h"
#include "enterprise/common/tol/error_codes.h"

namespace Tol {

void NotSupportedYet() {
  constexpr Common::SourceFile Source{"enterprise/common/tol/utils/not_supported_yet", 0x03E2F753BCD09C79};
  throw Common::Error(Errors::NotSupportedYet, NotSupportedYetKey, Source.Tag("NotSupportedYet", 27));
}

} // namespace Tol
