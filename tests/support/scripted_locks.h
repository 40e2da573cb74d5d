#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/common/text_encoding.h"
#include "enterprise/common/async/error.h"
#include "enterprise/common/locking/lock_manager.h"
#include "tests/support/errors.h"

namespace Testing {

// A host's lock manager that notes what happens to its locks, and lets each misbehave as the words in its name say:
//   "refused"      the acquisition fails at once;
//   "throwing"     the lock is granted, then StartAcquisition throws an error ("bursting": of a foreign type);
//   "waiting"      the acquisition waits until the test ends it with Grant or Refuse, or until it is cancelled;
//   "tokenless"    StartAcquisition hands back no token;
//   "unstoppable"  the token's Cancel throws an error ("wild": of a foreign type);
//   "stuck"        Release throws an error ("jammed": of a foreign type);
//   "nameless"     the held lock throws an error when asked for its name ("anonymous": of the host's own type).
class ScriptedLocks final : public Locking::LockManager {
public:
  std::shared_ptr<Locking::Lock> GetLock(const std::u16string& name) override {
    return std::make_shared<Lock>(name, *this);
  }

  // End the oldest waiting acquisition.
  void Grant() {
    const Pending pending = TakeWaiting();
    pending.acquirer->OnAcquired(std::make_shared<Held>(pending.name, *this));
  }
  void Refuse(const Common::Error& error) {
    const Pending pending = TakeWaiting();
    pending.acquirer->OnError(pending.name, error);
  }

  size_t Waiting() const { return waiting_.size(); }

  std::vector<std::string> events;
  std::function<void()> onStart = [] {};  // Runs inside every StartAcquisition, before it decides.
  std::function<void()> onCancel = [] {}; // Runs inside every token's Cancel, before it decides.

private:
  struct Pending {
    std::u16string name;
    std::shared_ptr<Locking::Acquirer> acquirer;
  };

  struct Held final : Locking::AcquiredLock {
    Held(std::u16string name, ScriptedLocks& locks) : name(std::move(name)), locks(locks) {
      locks.events.push_back("+" + Common::ToUtf8(this->name));
    }

    std::u16string GetName() const override {
      if (Has(name, u"anonymous"))
        throw HostFault();
      return Has(name, u"nameless") ? throw SomeError(8) : name;
    }

    void Release() override {
      locks.events.push_back("-" + Common::ToUtf8(name));
      if (Has(name, u"stuck"))
        throw SomeError(9);
      if (Has(name, u"jammed"))
        throw std::logic_error("jammed");
    }

    const std::u16string name;
    ScriptedLocks& locks;
  };

  // Ends a waiting acquisition as cancelled, unless the name says otherwise.
  struct Token final : Locking::AcquisitionToken {
    Token(std::u16string name, ScriptedLocks& locks) : name(std::move(name)), locks(locks) {}

    void Cancel() override {
      locks.onCancel();
      if (Has(name, u"unstoppable"))
        throw SomeError(6);
      if (Has(name, u"wild"))
        throw std::logic_error("wild");
      if (locks.Waiting() != 0)
        locks.Refuse(Async::MakeCancelledError({}));
    }

    const std::u16string name;
    ScriptedLocks& locks;
  };

  struct Lock final : Locking::Lock {
    Lock(std::u16string name, ScriptedLocks& locks) : name(std::move(name)), locks(locks) {}

    std::u16string GetName() const override { return name; }
    void SetParameter(const std::u16string& text) override { parameter = text; }

    std::shared_ptr<Locking::AcquisitionToken> StartAcquisition(std::shared_ptr<Locking::Acquirer> acquirer) override {
      EXPECT_EQ(parameter, u"for " + name);
      locks.onStart();
      if (Has(name, u"refused"))
        acquirer->OnError(name, SomeError(7));
      else if (Has(name, u"waiting"))
        locks.waiting_.push_back({name, std::move(acquirer)});
      else
        acquirer->OnAcquired(std::make_shared<Held>(name, locks));
      if (Has(name, u"throwing"))
        throw SomeError(7);
      if (Has(name, u"bursting"))
        throw std::logic_error("bursting");
      return Has(name, u"tokenless") ? nullptr : std::make_shared<Token>(name, locks);
    }

    const std::u16string name;
    std::u16string parameter;
    ScriptedLocks& locks;
  };

  static bool Has(std::u16string_view name, std::u16string_view word) { return name.find(word) != name.npos; }

  Pending TakeWaiting() {
    Pending pending = std::move(waiting_.front());
    waiting_.erase(waiting_.begin());
    return pending;
  }

  std::vector<Pending> waiting_;
};

} // namespace Testing
