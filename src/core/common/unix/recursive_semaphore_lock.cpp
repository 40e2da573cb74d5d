#include "core/common/unix/recursive_semaphore_lock.h"

#include <sched.h>

#include <new>

namespace {

// Stands in the semaphore's place while the holder decides whether to free it.
sem_t* BeingTakenAway() {
  return reinterpret_cast<sem_t*>(~uintptr_t{0}); // NOLINT(performance-no-int-to-ptr): only ever compared
}

void DeleteSemaphore(sem_t* semaphore) {
  sem_destroy(semaphore);
  delete semaphore;
}

} // namespace

void RecursiveSemaphoreLock::Lock() {
  const pthread_t self = pthread_self();
  if (count_.fetch_add(1) != 0 && owner_ != self) {
    sem_t* semaphore = ObtainSemaphore();
    while (sem_wait(semaphore) != 0) {
    }
  }
  ++depth_;
  owner_ = self;
  if (destroying_)
    TryFreeSemaphore();
}

void RecursiveSemaphoreLock::Unlock() {
  const bool released = --depth_ == 0;
  if (released)
    owner_ = 0;
  if (--count_ > 0 && released)
    sem_post(ObtainSemaphore());
}

void RecursiveSemaphoreLock::Destroy() {
  Lock();
  destroying_ = true;
  TryFreeSemaphore();
  Unlock();
}

sem_t* RecursiveSemaphoreLock::ObtainSemaphore() {
  // The caller is already counted and cannot back out, so a failed allocation is retried, not thrown.
  for (;; sched_yield()) {
    sem_t* current = semaphore_;
    if (current == BeingTakenAway())
      continue;
    if (current)
      return current;
    if (auto* created = new (std::nothrow) sem_t) {
      sem_init(created, 0, 0);
      if (semaphore_.compare_exchange_strong(current, created))
        return created;
      DeleteSemaphore(created);
    }
  }
}

void RecursiveSemaphoreLock::TryFreeSemaphore() {
  sem_t* semaphore = semaphore_.exchange(BeingTakenAway());
  const bool awaited = static_cast<uint64_t>(count_) > depth_;
  semaphore_ = awaited ? semaphore : nullptr;
  if (semaphore && !awaited)
    DeleteSemaphore(semaphore);
}
