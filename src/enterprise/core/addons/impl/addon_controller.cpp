#include "enterprise/core/addons/impl/addon_controller.h"

#include <list>

#include "enterprise/core/addons/impl/logging_bind.h"

namespace Core {
namespace {

using TriggerPtr = std::shared_ptr<AddonLoadingTrigger>;

class Controller final : public AddonController {
public:
  void AddTrigger(std::unique_ptr<AddonLoadingTrigger> trigger) override { triggers_.emplace_back(std::move(trigger)); }

  const std::list<TriggerPtr>& Triggers() const { return triggers_; }

private:
  Logging::Bind bind_; // First, so that the triggers can still trace while they are destroyed.
  std::list<TriggerPtr> triggers_;
};

Controller& GetController() {
  static Controller controller;
  return controller;
}

void RunTrigger(AddonHost& host, const TriggerPtr& trigger) {
  if (trigger)
    trigger->Load(host);
}

} // namespace

AddonController& AddonController::Instance() { return GetController(); }

void RunTriggers(AddonHost& host) {
  for (const TriggerPtr& trigger : GetController().Triggers())
    RunTrigger(host, trigger);
}

} // namespace Core
