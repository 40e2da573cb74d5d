#include <future>
#include <stdexcept>
#include <thread>

#include "core/common/unix/event.h"
#include "enterprise/common/async/synchronization_callback.h"
#include "ext/async_service.h"
#include "tests/commands/command_fixture.h"

namespace {

using namespace Testing;
using CommandLocks = CommandFixture;

// Answers every acquisition at once and notes what happens. A lock misbehaves as the end of its name says.
class RecordingLocks final : public Locking::LockManager {
public:
  std::shared_ptr<Locking::Lock> GetLock(const std::u16string& name) override {
    return std::make_shared<Lock>(name, events);
  }

  Events events;

private:
  struct Held final : Locking::AcquiredLock {
    Held(std::u16string name, Events& events) : name(std::move(name)), events(events) {}

    std::u16string GetName() const override { return name.ends_with(u"nameless") ? throw SomeError(8) : name; }

    void Release() override {
      events.push_back("-" + Common::ToUtf8(name));
      if (name.ends_with(u"stuck"))
        throw SomeError(9);
      if (name.ends_with(u"foreign"))
        throw std::logic_error("foreign");
    }

    const std::u16string name;
    Events& events;
  };

  struct Lock final : Locking::Lock {
    Lock(std::u16string name, Events& events) : name(std::move(name)), events(events) {}

    std::u16string GetName() const override { return name; }
    void SetParameter(const std::u16string& text) override { parameter = text; }

    std::shared_ptr<Locking::AcquisitionToken> StartAcquisition(std::shared_ptr<Locking::Acquirer> acquirer) override {
      EXPECT_EQ(parameter, u"for " + name);
      if (name.ends_with(u"refused")) {
        acquirer->OnError(name, SomeError(7));
      } else {
        events.push_back("+" + Common::ToUtf8(name));
        acquirer->OnAcquired(std::make_shared<Held>(name, events));
      }
      return name.ends_with(u"throwing") ? throw SomeError(7) : nullptr;
    }

    const std::u16string name;
    std::u16string parameter;
    Events& events;
  };
};

TEST_F(CommandLocks, AreTakenByNameAndReleasedInReverseWhateverGoesWrong) {
  const struct {
    std::vector<std::u16string> locks;
    Events events;
    Codes result;
    Codes traced;
  } cases[] = {
      {{u"B", u"AB", u"A", u"B"}, {"+A", "+AB", "+B", "work", "-B", "-AB", "-A"}, {}, {}},
      {{u"A", u"B refused", u"C"}, {"+A", "-A"}, {0x1350016, 0x1350040, 7}, {}},
      {{u"A", u"B throwing"}, {"+A", "+B throwing", "-B throwing", "-A"}, {0x1350016, 0xF90006, 7}, {0xF90006}},
      {{u"A", u"B stuck"}, {"+A", "+B stuck", "work", "-B stuck", "-A"}, {}, {0x1350047}},
      {{u"nameless"}, {"+nameless", "work", "-nameless"}, {}, {0x1350047}},
      {{u"A", u"B foreign"}, {"+A", "+B foreign", "work", "-B foreign", "-A"}, {}, {}},
  };
  for (const auto& each : cases) {
    RecordingLocks locks;
    components.Set<Locking::LockManager>(527, locks);
    command.locks = each.locks;
    command.execute = [&] { return locks.events.push_back("work"), Common::Error(); };
    EXPECT_EQ(RunCommand(), each.result);
    EXPECT_EQ(locks.events, each.events);
    EXPECT_EQ(TakeTracedCodes(), each.traced);
  }
  EXPECT_THAT(TakeAssertions(), testing::ElementsAre(testing::HasSubstr("Releasing a lock")));
}

// Runs a command that wants "A" and "B" on a thread of its own, and returns once that is about to wait for "B".
class WaitingRun final : Async::SynchronizationCallback {
public:
  explicit WaitingRun(Host::StandardComponents& components, Common::Error callbackFailure = {})
      : callbackFailure_(std::move(callbackFailure)), context(components) {
    command_.locks = {u"A", u"B"};
    command_.execute = [this] { return executed = true, Common::Error(); };
    result = std::async(std::launch::async, [this] {
      auto& callbacks = Async::GetAsyncServiceInstance()->GetSynchronizationCallbackStorage();
      callbacks.Push(*this);
      Common::Error outcome = command_.Run(context);
      callbacks.Pop();
      return outcome;
    });
    awaitsSecondLock_.Wait();
  }

private:
  bool Invoke(void*) override {
    if (++waits_ == 2) {
      awaitsSecondLock_.Set();
      Common::ThrowIfFailed(callbackFailure_);
    }
    return false;
  }

  const Common::Error callbackFailure_;
  ScriptedCommand command_;
  Common::Event awaitsSecondLock_{true, false};
  int waits_ = 0;

public:
  ScriptedContext context;
  bool executed = false;
  std::future<Common::Error> result;
};

TEST_F(CommandLocks, CancelFromAnotherThreadEndsTheWaitAndReleasesEveryLock) {
  command.locks = {u"B"};
  command.execute = [&] {
    WaitingRun waiting(components);
    EXPECT_TRUE(components.Locks().IsHeld(u"A"));
    waiting.context.Cancel({});
    EXPECT_EQ(CodesOf(waiting.result.get()), (Codes{0x135005E, 0x1350040, 0xF90002}));
    EXPECT_FALSE(waiting.executed);
    EXPECT_FALSE(components.Locks().IsHeld(u"A"));
    return Common::Error();
  };
  EXPECT_EQ(RunCommand(), Codes{});
  EXPECT_FALSE(components.Locks().IsHeld(u"B"));
}

TEST_F(CommandLocks, CallbackThatThrowsDuringTheWaitLeavesNoAcquisitionBehind) {
  std::optional<WaitingRun> waiting;
  command.locks = {u"B"};
  command.execute = [&] {
    waiting.emplace(components, SomeError(7));
    waiting->context.Cancel({});
    waiting->result.wait();
    return Common::Error();
  };
  for (int round = 0; round < 20; ++round) {
    ASSERT_EQ(RunCommand(), Codes{});
    ASSERT_EQ(CodesOf(waiting->result.get()), (Codes{0x135005E, 7}));
    ASSERT_FALSE(components.Locks().IsHeld(u"A") || components.Locks().IsHeld(u"B"));
  }
}

TEST_F(CommandLocks, CancelThatRacesWithTheGrantLeavesNoLockHeld) {
  command.locks = {u"B"};
  for (int round = 0; round < 200; ++round) {
    const bool cancel = round != 0;
    std::optional<WaitingRun> waiting;
    std::jthread canceller;
    command.execute = [&] {
      waiting.emplace(components);
      if (cancel)
        canceller = std::jthread([&] { waiting->context.Cancel({}); });
      return Common::Error();
    };
    ASSERT_EQ(RunCommand(), Codes{});

    const uint32_t code = waiting->result.get().Code();
    ASSERT_EQ(code, waiting->executed || !cancel ? 0u : 0x135005Eu);
    ASSERT_FALSE(components.Locks().IsHeld(u"A") || components.Locks().IsHeld(u"B"));
  }
}

} // namespace
