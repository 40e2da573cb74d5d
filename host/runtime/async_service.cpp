#include "ext/async_service.h"

#include <atomic>

#include "enterprise/common/async/synchronization_callback.h"
#include "host/runtime/settings.h"

namespace Host {
namespace {

class Service final : public Async::AsyncService {
public:
  Async::SynchronizationCallbackStorage& GetSynchronizationCallbackStorage() override {
    return Async::TlsSynchronizationCallbackStorage::Instance();
  }
};

constinit Service TheService;
constinit std::atomic<bool> Available{true};

} // namespace

void SetAsyncServiceAvailable(bool available) { Available = available; }

} // namespace Host

bool GetAsyncService(Async::AsyncService** service) {
  if (!Host::Available)
    return false;
  *service = &Host::TheService;
  return true;
}
