/*
 * Keeps a table of registered post offices by id, and carries a request to the first one whose
 * class matches, blocking the caller until the delivery has ended. Register and Unregister take
 * the mutex exclusively, while requests share it and can run side by side.
 */
#include "host/components/post_office_registry.h"

#include <mutex>

#include "enterprise/common/async/waiting_handler.h"
#include "enterprise/common/por/util/utils.h"
#include "enterprise/common/por/util/value_access.h"
#include "host/components/errors.h"

namespace Host {
namespace {

class ForwardingReceiver final : public Dml::Receiver {
public:
  explicit ForwardingReceiver(const PostOfficeRegistry::OnAnswer& onAnswer) : onAnswer_(onAnswer) {}

  void Receive(Por::Construction::Unit& answer) override { onAnswer_(answer); }

private:
  const PostOfficeRegistry::OnAnswer& onAnswer_;
};

} // namespace

Async::JobPtr PostOfficeRegistry::Register(const Dml::ViewSpec& spec, Dml::PostOffice& postOffice, uint32_t& id,
                                           Async::ActionHandler& handler) {
  const auto& className = Por::Util::GetValue<std::u16string>(Por::Util::GetUniqueTraitByName(*spec.selector, "Is"));
  {
    const std::scoped_lock lock(mutex_);
    // Ids start at 1 and grow, so the ordered map lets Request meet the oldest registration first.
    id = ++lastId_;
    routes_[id] = {className, &postOffice};
  }
  return Async::CompleteHandlerWithSuccess(handler);
}

Async::JobPtr PostOfficeRegistry::Unregister(uint32_t id, Async::ActionHandler& handler) {
  {
    const std::scoped_lock lock(mutex_);
    routes_.erase(id);
  }
  // Completed after the lock is released, so that a handler may call the registry again without
  // waiting for itself.
  return Async::CompleteHandlerWithSuccess(handler);
}

Common::Error PostOfficeRegistry::Request(const Dml::ViewSpec& spec, const OnAnswer& onAnswer) {
  // Held until Wait returns. Neither the delivery nor onAnswer may therefore register or
  // unregister on this thread.
  const std::shared_lock lock(mutex_);
  for (const auto& [id, route] : routes_) {
    if (spec.selector && Por::Util::HasTraitWithValue(*spec.selector, "Is", route.className)) {
      ForwardingReceiver receiver(onAnswer);
      Async::WaitingHandler handler(true);
      const Async::JobPtr job = route.postOffice->Deliver(nullptr, spec, {&receiver}, handler);
      // The receiver and the handler live in this scope, so it must not be left before the
      // delivery has ended.
      return handler.Wait(nullptr);
    }
  }
  return MakeError(Errors::NoPostOffice, "No post office serves the requested class.");
}

} // namespace Host
