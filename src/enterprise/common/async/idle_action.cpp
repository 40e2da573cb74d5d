/*
 * Hands out a job that keeps the handler's address and completes it from Cancel alone, so
 * destroying the job without a Cancel leaves the handler uncompleted.
 */
#include "enterprise/common/async/idle_action.h"

#include <atomic>

#include "core/common/localized_text.h"
#include "enterprise/common/async/base_job.h"
#include "enterprise/common/async/error.h"

namespace Async {
namespace {

constexpr Common::SourceFile Source{"enterprise/common/async/idle_action"};

class IdleActionJob final : public BaseJob {
public:
  explicit IdleActionJob(ActionHandler& handler) : handler_(&handler) {}

  Description Describe() const override {
    return {Common::GetLocalizedText(IdleJobDescriptionKey), Source.Tag("Describe", 41)};
  }

  void Cancel() override {
    // The exchange empties the field before the handler is called, so repeated, concurrent or
    // re-entrant Cancels complete it only once.
    if (ActionHandler* handler = handler_.exchange(nullptr))
      handler->Completed(MakeCancelledError(Source.Tag("Cancel", 36)));
  }

private:
  std::atomic<ActionHandler*> handler_;
};

} // namespace

JobPtr IdleAction::Perform(ActionHandler& handler) { return std::make_shared<IdleActionJob>(handler); }

} // namespace Async
