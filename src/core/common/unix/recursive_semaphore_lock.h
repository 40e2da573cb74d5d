#pragma once

#include <pthread.h>
#include <semaphore.h>

#include <atomic>
#include <cstdint>

// The recursive lock of process-wide statics. All zeros is its unlocked state and it has no destructor, so it
// works before any static initializer has run and after every static destructor has:
//
//   constinit RecursiveSemaphoreLock Lock;
//   const RecursiveSemaphoreLock::Teardown LockTeardown{Lock};
class RecursiveSemaphoreLock {
public:
  // Calls Destroy at unload.
  struct Teardown {
    RecursiveSemaphoreLock& lock;
    ~Teardown() { lock.Destroy(); }
  };

  void Lock();
  void Unlock();

  // Frees the semaphore, now or as soon as nobody waits on it. The lock stays usable.
  void Destroy();

private:
  sem_t* ObtainSemaphore();
  void TryFreeSemaphore();

  std::atomic<int64_t> count_{0}; // Lock calls in progress, the holder's nested ones included.
  uint64_t depth_ = 0;
  std::atomic<pthread_t> owner_{0};
  std::atomic<sem_t*> semaphore_{nullptr}; // Made on the first contention.
  bool destroying_ = false;
};
