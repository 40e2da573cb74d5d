#pragma once

#include "enterprise/common/async/idle_action.h"
#include "enterprise/common/dml/post_office.h"

namespace Dml {

// No further data ever comes: a watch ends only when it is cancelled.
class IdleSubscription final : public Subscription {
public:
  Async::JobPtr Watch(void* /*context*/, Async::ActionHandler& handler) override { return idle_.Perform(handler); }

private:
  Async::IdleAction idle_;
};

} // namespace Dml
