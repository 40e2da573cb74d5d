#pragma once

namespace Async {

class SynchronizationCallbackStorage;

// The host's asynchronous service. The order of the operations is fixed; the reserved ones are the host's own.
class AsyncService {
public:
  virtual ~AsyncService() = default;

  virtual void Reserved2() {}
  virtual void Reserved3() {}
  virtual void Reserved4() {}
  virtual void Reserved5() {}
  virtual void Reserved6() {}
  virtual void Reserved7() {}
  virtual void Reserved8() {}
  virtual void Reserved9() {}
  virtual void Reserved10() {}
  virtual void Reserved11() {}
  virtual SynchronizationCallbackStorage& GetSynchronizationCallbackStorage() = 0;
};

} // namespace Async

// Stores the service, which stays the host's. A host without one leaves the variable alone.
extern "C" bool GetAsyncService(Async::AsyncService** service);
