#include "host/components/lock_manager.h"

#include <list>
#include <utility>

#include "enterprise/common/async/error.h"

namespace Host {

// Acquirers are called outside the mutex, because they may come straight back for this lock.
class LockManager::NamedLock final : public Locking::Lock, public std::enable_shared_from_this<NamedLock> {
public:
  explicit NamedLock(std::u16string name) : name_(std::move(name)) {}

  std::u16string GetName() const override { return name_; }
  void SetParameter(const std::u16string&) override {}

  std::shared_ptr<Locking::AcquisitionToken> StartAcquisition(std::shared_ptr<Locking::Acquirer> acquirer) override {
    auto token = std::make_shared<Token>(shared_from_this(), acquirer);
    if (TakeOrQueue(acquirer))
      Grant(*acquirer);
    return token;
  }

  bool IsHeld() {
    const Common::ScopedLock lock(mutex_);
    return held_;
  }

private:
  using AcquirerPtr = std::shared_ptr<Locking::Acquirer>;

  class Token final : public Locking::AcquisitionToken {
  public:
    Token(std::shared_ptr<NamedLock> lock, AcquirerPtr acquirer)
        : lock_(std::move(lock)), acquirer_(std::move(acquirer)) {}

    void Cancel() override {
      // A copy, because the outcome may destroy this token.
      if (const AcquirerPtr acquirer = acquirer_; lock_->Withdraw(acquirer))
        acquirer->OnError(lock_->GetName(), Async::MakeCancelledError({}));
    }

  private:
    const std::shared_ptr<NamedLock> lock_;
    const AcquirerPtr acquirer_;
  };

  class Holding final : public Locking::AcquiredLock {
  public:
    explicit Holding(std::shared_ptr<NamedLock> lock) : lock_(std::move(lock)) {}

    std::u16string GetName() const override { return lock_->GetName(); }

    void Release() override {
      if (std::exchange(released_, true))
        return;
      if (const AcquirerPtr next = lock_->PassOn())
        lock_->Grant(*next);
    }

  private:
    const std::shared_ptr<NamedLock> lock_;
    bool released_ = false;
  };

  void Grant(Locking::Acquirer& acquirer) { acquirer.OnAcquired(std::make_shared<Holding>(shared_from_this())); }

  bool TakeOrQueue(const AcquirerPtr& acquirer) {
    const Common::ScopedLock lock(mutex_);
    if (held_)
      waiting_.push_back(acquirer);
    return !std::exchange(held_, true);
  }

  bool Withdraw(const AcquirerPtr& acquirer) {
    const Common::ScopedLock lock(mutex_);
    return waiting_.remove(acquirer) != 0;
  }

  // The next holder; without one the lock is free.
  AcquirerPtr PassOn() {
    const Common::ScopedLock lock(mutex_);
    held_ = !waiting_.empty();
    if (!held_)
      return nullptr;
    AcquirerPtr next = std::move(waiting_.front());
    waiting_.pop_front();
    return next;
  }

  const std::u16string name_;
  Common::Mutex mutex_;
  bool held_ = false;
  std::list<AcquirerPtr> waiting_;
};

std::shared_ptr<Locking::Lock> LockManager::GetLock(const std::u16string& name) { return Find(name); }

bool LockManager::IsHeld(const std::u16string& name) { return Find(name)->IsHeld(); }

std::shared_ptr<LockManager::NamedLock> LockManager::Find(const std::u16string& name) {
  const Common::ScopedLock lock(mutex_);
  std::shared_ptr<NamedLock>& named = locks_[name];
  if (!named)
    named = std::make_shared<NamedLock>(name);
  return named;
}

} // namespace Host
