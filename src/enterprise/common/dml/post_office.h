#pragma once

// How the host's data-model layer asks providers for objects. Every interface here is shared with the host: the
// order of the operations is fixed. Each operation that takes a handler completes it as an Async::Action would.

#include <cstdint>
#include <memory>

#include "enterprise/common/async/action.h"
#include "enterprise/common/por/construction.h"

namespace Dml {

// What is asked for.
struct ViewSpec {
  std::shared_ptr<const Por::View::Unit> selector; // A composite whose "Is" traits name classes.
  std::shared_ptr<const Por::View::Unit> options;  // May be null.
};

class Receiver {
public:
  virtual ~Receiver() = default;

  // The unit is lent for the call. A thrown Common::Error ends the request.
  virtual void Receive(Por::Construction::Unit& answer) = 0;
};

// The start of the host's holder of a receiver. Whatever follows is the host's own.
struct ReceiverHolder {
  Receiver* receiver;
};

// The further course of a request after its first answers. `context`, here and below, is the host's own.
class Subscription : Common::NonCopyable {
public:
  virtual ~Subscription() = default;

  virtual Async::JobPtr Watch(void* context, Async::ActionHandler& handler) = 0;
};

// A provider of objects. Called on several threads at once.
class PostOffice : Common::NonCopyable {
public:
  virtual ~PostOffice() = default;

  virtual Async::JobPtr Subscribe(void* context, const ViewSpec& spec, const ReceiverHolder& receiver,
                                  std::unique_ptr<Subscription>& subscription, Async::ActionHandler& handler) = 0;
  virtual Async::JobPtr Deliver(void* context, const ViewSpec& spec, const ReceiverHolder& receiver,
                                Async::ActionHandler& handler) = 0;
};

// An interface of one of the host's components. It passes requests to the post office whose spec they match.
class PostOfficeRegistry {
public:
  virtual ~PostOfficeRegistry() = default;

  // Writes `id` before it completes the handler. The post office must live until it is unregistered. The handler and
  // `id` stay valid beyond a call that throws; a registration that such a call reports later is undone at once.
  virtual Async::JobPtr Register(const ViewSpec& spec, PostOffice& postOffice, uint32_t& id,
                                 Async::ActionHandler& handler) = 0;
  virtual Async::JobPtr Unregister(uint32_t id, Async::ActionHandler& handler) = 0;
};

} // namespace Dml
