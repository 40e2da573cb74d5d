#pragma once

#include <cstdint>

#include "core/common/non_copyable.h"

namespace Async {

class AsyncService;

// Told that its thread is about to block. One link of a per-thread chain, touched by that thread only.
// Shared with the host by layout, like the storage below: the order of fields and operations is fixed.
class SynchronizationCallback : Common::NonCopyable {
public:
  virtual ~SynchronizationCallback() = default;

  virtual SynchronizationCallback* GetNext() const { return next; }
  virtual void SetNext(SynchronizationCallback* callback);

  // True hides the notification from the callbacks below.
  virtual bool Invoke(void* context) = 0;

  SynchronizationCallback* next = nullptr;
  int32_t suppression = 0; // Above 0, notifications are counted and go no further.
  uint32_t calls = 0;
};

// The calling thread's chain. Callbacks are not owned.
class SynchronizationCallbackStorage : Common::NonCopyable {
public:
  virtual ~SynchronizationCallbackStorage() = default;

  virtual SynchronizationCallback* GetCurrent() const = 0;

  // Suppression belongs to the thread: a pushed callback inherits it and a popped one hands it down.
  virtual void Push(SynchronizationCallback& callback) = 0;
  virtual SynchronizationCallback* Pop() = 0;

  virtual void Notify(void* context) = 0;
};

class TlsSynchronizationCallbackStorage final : public SynchronizationCallbackStorage {
public:
  TlsSynchronizationCallbackStorage();
  ~TlsSynchronizationCallbackStorage() override;

  // The storage that serves when the host has no asynchronous service.
  static TlsSynchronizationCallbackStorage& Instance();

  SynchronizationCallback* GetCurrent() const override;
  void Push(SynchronizationCallback& callback) override;
  SynchronizationCallback* Pop() override;
  void Notify(void* context) override;

  // A callback that stops being suppressed and was ever notified is notified again, with a null context.
  static void AdjustSuppression(SynchronizationCallback& callback, int32_t delta);

private:
  const uint32_t key_;
};

// The host's service, or null.
AsyncService* GetAsyncServiceInstance();

void NotifySynchronizationCallbacks(void* context);

} // namespace Async
