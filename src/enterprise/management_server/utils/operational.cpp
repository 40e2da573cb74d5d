/*
 * Puts the host's three admin checks in turn and stops at the first that fails or says yes.
 */
#include "enterprise/management_server/utils/operational.h"

#include "enterprise/core/error_codes.h"
#include "enterprise/core/workers/operational_context_accessor.h"

namespace {

constexpr Common::SourceFile Source{"enterprise/management_server/utils/operational"};

} // namespace

Common::Error CheckUserAdminRights(bool& isAdmin) {
  using Core::UserRights;

  isAdmin = false;
  Core::OperationalContext* context = Core::GetOperationalContextAccessor().GetContext();
  UserRights* rights = context ? context->GetUserRights() : nullptr;
  // A missing context and a context without rights give the same error.
  if (!rights)
    return {Core::Errors::NoOperationalContext, Source.Tag("CheckUserAdminRights", 73)};

  for (const auto check : {&UserRights::FirstAdminCheck, &UserRights::SecondAdminCheck, &UserRights::ThirdAdminCheck}) {
    Common::Error error = (rights->*check)(isAdmin);
    // If the first check says no and the second yes, the third is not called and the result is a
    // success with the flag true.
    if (error.Failed() || isAdmin)
      return error;
  }
  return Common::SuccessError;
}
