#pragma once

// The host's named locks. The order of the operations is fixed; the reserved ones are the host's own.

#include <memory>
#include <string>

#include "core/common/error.h"
#include "core/common/non_copyable.h"

namespace Locking {

// Held until Release; dropping the handle does not release it.
class AcquiredLock : Common::NonCopyable {
public:
  virtual ~AcquiredLock() = default;

  virtual std::u16string GetName() const = 0;
  virtual void Release() = 0;
};

// Told the outcome of an acquisition: one call, on any thread, possibly before StartAcquisition has returned.
class Acquirer : Common::NonCopyable {
public:
  virtual ~Acquirer() = default;

  virtual void OnAcquired(std::shared_ptr<AcquiredLock> lock) = 0;
  virtual void OnError(const std::u16string& text, const Common::Error& error) = 0;
};

class AcquisitionToken : Common::NonCopyable {
public:
  virtual ~AcquisitionToken() = default;

  // Ends an acquisition that is still waiting with OnError. Any thread.
  virtual void Cancel() = 0;
};

class Lock : Common::NonCopyable {
public:
  virtual ~Lock() = default;

  virtual std::u16string GetName() const = 0;
  virtual void SetParameter(const std::u16string& parameter) = 0;
  virtual void Reserved4() {}
  virtual void Reserved5() {}
  // May hand back no token: a cancel then only ends the module's wait, and a lock granted afterwards is released at
  // once. Whatever it throws, the acquirer takes no answer from then on.
  virtual std::shared_ptr<AcquisitionToken> StartAcquisition(std::shared_ptr<Acquirer> acquirer) = 0;
};

class LockManager : Common::NonCopyable {
public:
  virtual ~LockManager() = default;

  // There is a lock for every name.
  virtual std::shared_ptr<Lock> GetLock(const std::u16string& name) = 0;
};

} // namespace Locking
