#pragma once

#include "enterprise/common/async/action.h"

namespace Async {

// Does nothing until its job is cancelled, and then completes the handler with Errors::Cancelled.
class IdleAction final : public Action {
public:
  JobPtr Perform(ActionHandler& handler) override;
};

} // namespace Async
