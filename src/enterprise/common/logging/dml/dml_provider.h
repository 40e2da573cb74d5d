#pragma once

#include "enterprise/common/dml/post_office.h"
#include "enterprise/common/por/unit_factory.h"
#include "enterprise/tools/log/binding/log_view_manager.h"

namespace Logging {

// The post office of the log classes. It answers a request in full on the calling thread and completes the
// handler before it returns. It keeps no state, so requests may run at once.
class DmlProvider : public Dml::PostOffice {
public:
  // Both stay the host's.
  DmlProvider(LogViewManagement::LogViewManager& manager, Por::Construction::UnitFactory& factory)
      : manager_(manager), factory_(factory) {}

  Async::JobPtr Subscribe(void* context, const Dml::ViewSpec& spec, const Dml::ReceiverHolder& receiver,
                          std::unique_ptr<Dml::Subscription>& subscription, Async::ActionHandler& handler) override;
  Async::JobPtr Deliver(void* context, const Dml::ViewSpec& spec, const Dml::ReceiverHolder& receiver,
                        Async::ActionHandler& handler) override;

private:
  LogViewManagement::LogViewManager& manager_;
  Por::Construction::UnitFactory& factory_;
};

} // namespace Logging
