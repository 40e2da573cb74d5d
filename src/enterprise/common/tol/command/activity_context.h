#pragma once

// The host's side of one run of a command. The order of the operations is fixed; the reserved ones are the
// host's own.

#include <memory>
#include <string>

#include "core/common/guid.h"
#include "enterprise/common/runtime/component_accessor.h"
#include "enterprise/common/tol/command/cancel_handler.h"

namespace Por::View {
class Unit;
}

namespace Tol {

using SharedUnit = std::shared_ptr<const Por::View::Unit>;

class User : Common::NonCopyable {
public:
  virtual ~User() = default;

  virtual void Reserved2() {}
  virtual Common::Error GetName(std::u16string& name) const = 0;
};

// Units are lent for the call: the host copies what it keeps. What it hands out is valid for the run.
class ActivityContext : Common::NonCopyable {
public:
  virtual ~ActivityContext() = default;

  virtual void SetResult(const Por::View::Unit& result) = 0;
  virtual Common::Guid Reserved3() { return {}; }
  virtual Common::Guid Reserved4() { return {}; }
  virtual Common::Guid Reserved5() { return {}; }

  // May be empty.
  virtual SharedUnit GetActivityData() = 0;

  virtual void Reserved7() {}
  virtual void Reserved8() {}
  virtual void Reserved9() {}
  virtual void Reserved10() {}
  virtual void Reserved11() {}
  virtual void Reserved12() {}
  virtual Runtime::ComponentAccessor& GetServiceAccessor() = 0;
  virtual User& GetUser() = 0;

  // Between the two, the host may call the handler from any thread.
  virtual Common::Error PushCancelHandler(CancelHandler& handler) = 0;
  virtual Common::Error PopCancelHandler() = 0;

  virtual void SetSpecific(const Por::View::Unit& specific) = 0;
  virtual std::shared_ptr<void> Reserved18() { return {}; }
};

} // namespace Tol
