#include "enterprise/common/async/synchronization_callback.h"

#include "core/common/source_file.h"
#include "core/common/unix/tls.h"
#include "ext/async_service.h"

namespace Async {
namespace {

constexpr Common::SourceFile Source{"enterprise/common/async/synchronization_callback"};

TlsSynchronizationCallbackStorage ModuleStorage;

void NotifyChain(SynchronizationCallback* callback, void* context) {
  for (; callback; callback = callback->GetNext()) {
    ++callback->calls;
    if (callback->suppression > 0 || callback->Invoke(context))
      return;
  }
}

} // namespace

void SynchronizationCallback::SetNext(SynchronizationCallback* callback) {
  Source.Check(next == nullptr, "Next == 0", 103);
  next = callback;
}

TlsSynchronizationCallbackStorage::TlsSynchronizationCallbackStorage() : key_(Common::Tls::Alloc(nullptr)) {}

TlsSynchronizationCallbackStorage::~TlsSynchronizationCallbackStorage() { Common::Tls::Free(key_); }

TlsSynchronizationCallbackStorage& TlsSynchronizationCallbackStorage::Instance() { return ModuleStorage; }

SynchronizationCallback* TlsSynchronizationCallbackStorage::GetCurrent() const {
  return static_cast<SynchronizationCallback*>(Common::Tls::GetValue(key_));
}

void TlsSynchronizationCallbackStorage::Push(SynchronizationCallback& callback) {
  SynchronizationCallback* top = GetCurrent();
  if (top)
    AdjustSuppression(callback, top->suppression);
  callback.SetNext(top);
  Common::Tls::SetValue(key_, &callback);
}

SynchronizationCallback* TlsSynchronizationCallbackStorage::Pop() {
  SynchronizationCallback* top = GetCurrent();
  SynchronizationCallback* next = top ? top->GetNext() : nullptr;
  if (next)
    AdjustSuppression(*next, top->suppression - next->suppression);
  Common::Tls::SetValue(key_, next);
  return top;
}

void TlsSynchronizationCallbackStorage::Notify(void* context) { NotifyChain(GetCurrent(), context); }

void TlsSynchronizationCallbackStorage::AdjustSuppression(SynchronizationCallback& callback, int32_t delta) {
  const bool wasSuppressed = callback.suppression > 0;
  callback.suppression += delta;
  if (wasSuppressed && callback.suppression <= 0 && callback.calls != 0)
    NotifyChain(&callback, nullptr);
}

AsyncService* GetAsyncServiceInstance() {
  AsyncService* service = nullptr;
  GetAsyncService(&service);
  return service;
}

void NotifySynchronizationCallbacks(void* context) {
  AsyncService* service = GetAsyncServiceInstance();
  (service ? service->GetSynchronizationCallbackStorage() : ModuleStorage).Notify(context);
}

} // namespace Async
