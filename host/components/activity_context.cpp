#include "host/components/activity_context.h"

#include <pwd.h>
#include <unistd.h>

#include <array>

#include "enterprise/common/por/util/copy.h"
#include "host/components/errors.h"

namespace Host {

void ActivityContext::SetResult(const Por::View::Unit& result) {
  if (take_)
    take_(result);
  else
    result_ = Por::Util::CopyUnit(result, Por::GetDefaultUnitFactory());
}

void ActivityContext::SetSpecific(const Por::View::Unit& specific) {
  specific_ = Por::Util::CopyUnit(specific, Por::GetDefaultUnitFactory());
}

Common::Error ActivityContext::PushCancelHandler(Tol::CancelHandler& handler) {
  const Common::ScopedLock lock(mutex_);
  cancelHandlers_.push_back(&handler);
  if (cancelReason_)
    handler.Cancel(*cancelReason_);
  return Common::SuccessError;
}

Common::Error ActivityContext::PopCancelHandler() {
  const Common::ScopedLock lock(mutex_);
  if (cancelHandlers_.empty())
    return MakeError(Errors::NoCancelHandler, "There is no cancel handler to remove.");
  cancelHandlers_.pop_back();
  return Common::SuccessError;
}

void ActivityContext::Cancel(const Common::Error& reason) {
  const Common::ScopedLock lock(mutex_);
  cancelReason_ = reason;
  for (auto handler = cancelHandlers_.rbegin(); handler != cancelHandlers_.rend(); ++handler)
    (*handler)->Cancel(reason);
}

// A user without an account goes by number.
Common::Error ActivityContext::EffectiveUser::GetName(std::u16string& name) const {
  passwd account{};
  passwd* found = nullptr;
  std::array<char, 4096> texts{};
  getpwuid_r(geteuid(), &account, texts.data(), texts.size(), &found);
  name = Common::FromUtf8(found ? found->pw_name : std::to_string(geteuid()));
  return Common::SuccessError;
}

} // namespace Host
