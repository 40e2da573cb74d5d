// What CommandBase makes of a run that did not succeed.

#include <functional>

#include "core/common/error_parameters.h"
#include "core/common/format_message.h"
#include "core/common/host_call.h"
#include "core/common/trace.h"
#include "enterprise/common/async/job_control.h"
#include "enterprise/common/por/access/const_unit.h"
#include "enterprise/common/tol/command/command_base.h"
#include "enterprise/common/tol/command/command_source.h"
#include "enterprise/common/tol/error_codes.h"

namespace Tol {
namespace {

constexpr Common::ParameterKind<const char*> CommandIdKind{"CommandID,$module"};
constexpr Common::ParameterKind<const char*, const char16_t*> CommandIdAndAgentKind{"CommandID,AgentName,$module"};
constexpr Common::ParameterKind<const char*, const char16_t*> CommandIdAndUserKind{"CommandID,UserName,$module"};

// A result is made of a failure, so every call into the host is a settled one: what fails is traced, and the result
// does without what the call would have given. That must not cost the host the failure being reported.
void Settle(const std::function<void()>& call) {
  const Common::Error failure = Common::HostCall::Settle(call, Async::DescribeHostThrow);
  if (failure.Failed())
    Common::TraceError(Common::TraceLevel::Handled, failure);
}

// Empty when the name cannot be read.
std::u16string ReadAgentName(const SharedUnit& activityData) {
  std::u16string agent;
  Settle([&] {
    const Por::ConstUnit name = Por::ConstUnit(activityData)["{ABD33027-EF4E-487e-83C3-E632AD9F8B4B}"];
    if (name.Exists())
      agent = name.As<std::u16string>();
  });
  return agent;
}

Common::Error MakeFailResult(const Common::Guid& id, const std::u16string& description) {
  return CommandIdKind.Make(Errors::CommandFailed, Common::FormatMessage(CommandFailedKey, description).c_str(),
                            CommandSource.Tag("MakeFailResult", 508), id.ToString().c_str());
}

Common::Error MakeFailResultWithName(const Common::Guid& id, const std::u16string& description,
                                     const std::u16string& agentName) {
  return CommandIdAndAgentKind.Make(Errors::CommandFailed, Common::FormatMessage(CommandFailedKey, description).c_str(),
                                    CommandSource.Tag("MakeFailResultWithName", 515), id.ToString().c_str(),
                                    agentName.c_str());
}

} // namespace

Common::Error CommandBase::MakeResult(const Common::Error& failure, ActivityContext& context) const {
  if (failure.Contains(Errors::Cancelled))
    return failure;
  if (IsCancelled())
    return MakeCancelledResult(GetId(), context).SetCause(failure);
  if (IsResultError(failure))
    return failure;
  SharedUnit activityData;
  Settle([&] { activityData = context.GetActivityData(); });
  if (activityData)
    return MakeFailResultWithName(GetId(), GetDescription(), ReadAgentName(activityData)).SetCause(failure);
  return MakeFailResult(GetId(), GetDescription()).SetCause(failure);
}

Common::Error CommandBase::MakeCancelledResult(const Common::Guid& id, ActivityContext& context) {
  std::u16string userName;
  const auto readName = [&] { return context.GetUser().GetName(userName); };
  if (Common::HostCall::Settle(readName, Async::DescribeHostThrow).Failed())
    return CommandIdKind.Make(Errors::Cancelled, Common::GetLocalizedText(CommandCancelledKey),
                              CommandSource.Tag("MakeCancelledResult", 502), id.ToString().c_str());
  return CommandIdAndUserKind.Make(
      Errors::CancelledByUser, Common::FormatMessage(CommandCancelledByUserKey, userName).c_str(),
      CommandSource.Tag("MakeCancelledResult", 495), id.ToString().c_str(), userName.c_str());
}

bool CommandBase::IsResultError(const Common::Error& error) {
  return error.Contains(Errors::FirstHostResult) || error.Contains(Errors::SecondHostResult);
}

} // namespace Tol
