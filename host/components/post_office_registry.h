#pragma once

#include <functional>
#include <map>
#include <shared_mutex>
#include <string>

#include "enterprise/common/dml/post_office.h"

namespace Host {

// Routes each request to the first post office that is registered for one of its "Is" classes. Any thread.
// Unregistering waits for the requests under way, so a post office is never destroyed beneath one.
class PostOfficeRegistry final : public Dml::PostOfficeRegistry {
public:
  // The unit is lent for the call. Throwing a Common::Error fails the request.
  using OnAnswer = std::function<void(const Por::View::Unit& answer)>;

  Async::JobPtr Register(const Dml::ViewSpec& spec, Dml::PostOffice& postOffice, uint32_t& id,
                         Async::ActionHandler& handler) override;
  Async::JobPtr Unregister(uint32_t id, Async::ActionHandler& handler) override;

  // Makes one request and waits for its end.
  Common::Error Request(const Dml::ViewSpec& spec, const OnAnswer& onAnswer);

private:
  struct Route {
    std::u16string className;
    Dml::PostOffice* postOffice;
  };

  std::shared_mutex mutex_;
  std::map<uint32_t, Route> routes_;
  uint32_t lastId_ = 0;
};

} // namespace Host
