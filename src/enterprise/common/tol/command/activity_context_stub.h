#pragma once

#include "enterprise/common/tol/command/activity_context.h"
#include "enterprise/common/tol/utils/not_supported_yet.h"

namespace Tol {

// The context of a command that is not running. It drops what it is given and reaches nothing of the host.
class ActivityContextStub final : public ActivityContext {
public:
  void SetResult(const Por::View::Unit&) override {}
  SharedUnit GetActivityData() override { return {}; }
  void Reserved10() override { NotSupportedYet(); }
  void Reserved12() override { NotSupportedYet(); }
  Runtime::ComponentAccessor& GetServiceAccessor() override { NotSupportedYet(); }
  User& GetUser() override { NotSupportedYet(); }
  Common::Error PushCancelHandler(CancelHandler&) override { NotSupportedYet(); }
  Common::Error PopCancelHandler() override { NotSupportedYet(); }
  void SetSpecific(const Por::View::Unit&) override {}
};

} // namespace Tol
