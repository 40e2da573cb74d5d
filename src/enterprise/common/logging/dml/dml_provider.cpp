/*
 * Answers log requests synchronously: a subscription and a plain delivery both end in CollectLogs,
 * and a Common::Error thrown there becomes the result with which the handler is completed.
 */
#include "enterprise/common/logging/dml/dml_provider.h"

#include "enterprise/common/dml/idle_subscription.h"
#include "enterprise/common/logging/dml/log_collector.h"

namespace Logging {

Async::JobPtr DmlProvider::Subscribe(void* context, const Dml::ViewSpec& spec, const Dml::ReceiverHolder& receiver,
                                     std::unique_ptr<Dml::Subscription>& subscription, Async::ActionHandler& handler) {
  // Set before Deliver, which completes the handler on this same thread, so the handler already
  // finds a subscription in place.
  subscription = std::make_unique<Dml::IdleSubscription>();
  return Deliver(context, spec, receiver, handler);
}

Async::JobPtr DmlProvider::Deliver(void* /*context*/, const Dml::ViewSpec& spec, const Dml::ReceiverHolder& receiver,
                                   Async::ActionHandler& handler) {
  Common::Error result;
  try {
    CollectLogs({spec, manager_, factory_}, *receiver.receiver);
  } catch (const Common::Error& error) {
    result = error;
  }
  // Outside the try block: a handler that throws must not be completed a second time.
  return Async::CompleteHandler(result, handler);
}

} // namespace Logging
