#pragma once

#include <map>

#include "core/common/unix/mutex.h"
#include "enterprise/common/locking/lock_manager.h"

namespace Host {

// Exclusive locks that are granted in the order of asking and awaited without a time limit. Any thread.
class LockManager final : public Locking::LockManager {
public:
  std::shared_ptr<Locking::Lock> GetLock(const std::u16string& name) override;

  bool IsHeld(const std::u16string& name);

private:
  class NamedLock;

  std::shared_ptr<NamedLock> Find(const std::u16string& name);

  Common::Mutex mutex_;
  std::map<std::u16string, std::shared_ptr<NamedLock>> locks_;
};

} // namespace Host
