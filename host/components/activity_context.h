#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "core/common/unix/mutex.h"
#include "enterprise/common/tol/command/activity_context.h"

namespace Host {

// What the owner of a run does with a result unit while SetResult lends it: on the run's thread, before the command
// destroys the unit. It throws nothing but a Common::Error, which fails the run.
using ResultTaker = std::function<void(const Por::View::Unit& result)>;

// One run of a command, by the effective user. What it keeps refers into the module, so it must be gone before
// the module is. Only Cancel may come from another thread than the run's.
class ActivityContext : public Tol::ActivityContext {
public:
  // Without a taker, the context keeps a copy of the last result.
  explicit ActivityContext(Runtime::ComponentAccessor& components, ResultTaker take = {})
      : components_(components), take_(std::move(take)) {}

  void SetResult(const Por::View::Unit& result) override;
  Tol::SharedUnit GetActivityData() override { return {}; }
  Runtime::ComponentAccessor& GetServiceAccessor() override { return components_; }
  Tol::User& GetUser() override { return user_; }
  Common::Error PushCancelHandler(Tol::CancelHandler& handler) override;
  Common::Error PopCancelHandler() override;
  void SetSpecific(const Por::View::Unit& specific) override;

  // Also reaches a run that has not yet begun.
  void Cancel(const Common::Error& reason);

  // The last that the command has set; empty when it has set none, or when a taker has had it.
  const Tol::SharedUnit& Result() const { return result_; }
  const Tol::SharedUnit& Specific() const { return specific_; }

private:
  class EffectiveUser final : public Tol::User {
    Common::Error GetName(std::u16string& name) const override;
  };

  Runtime::ComponentAccessor& components_;
  ResultTaker take_;
  EffectiveUser user_;
  Tol::SharedUnit result_;
  Tol::SharedUnit specific_;

  Common::Mutex mutex_; // Held while a handler is told, so that none is popped and destroyed meanwhile.
  std::vector<Tol::CancelHandler*> cancelHandlers_;
  std::optional<Common::Error> cancelReason_;
};

} // namespace Host
