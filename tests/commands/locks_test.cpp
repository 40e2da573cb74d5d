#include <pthread.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "core/common/unix/event.h"
#include "enterprise/common/async/synchronization_callback.h"
#include "ext/async_service.h"
#include "tests/commands/command_fixture.h"
#include "tests/support/bare_host.h"
#include "tests/support/scripted_locks.h"
#include "tests/support/terminable_run.h"

namespace {

using namespace Testing;
using CommandLocks = CommandFixture;

// Runs a script each time the test's thread is about to wait for an acquisition.
class DuringWaits final : Async::SynchronizationCallback {
public:
  explicit DuringWaits(std::function<void()> script) : script_(std::move(script)) { Storage().Push(*this); }
  ~DuringWaits() override { Storage().Pop(); }

private:
  static Async::SynchronizationCallbackStorage& Storage() {
    return Async::GetAsyncServiceInstance()->GetSynchronizationCallbackStorage();
  }

  bool Invoke(void*) override {
    script_();
    return false;
  }

  std::function<void()> script_;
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
      {{u"A", u"B anonymous"}, {"+A", "+B anonymous", "work", "-B anonymous", "-A"}, {}, {0x1350047}},
      {{u"A", u"B jammed"}, {"+A", "+B jammed", "work", "-B jammed", "-A"}, {}, {0x1350047}},
      {{u"A jammed", u"B refused"}, {"+A jammed", "-A jammed"}, {0x1350016, 0x1350040, 7}, {0x1350047}},
  };
  for (const auto& each : cases) {
    ScriptedLocks locks;
    components.Set<Locking::LockManager>(527, locks);
    command.locks = each.locks;
    command.execute = [&] { return locks.events.push_back("work"), Common::Error(); };
    EXPECT_EQ(RunCommand(), each.result);
    EXPECT_EQ(locks.events, each.events);
    EXPECT_EQ(TakeTracedCodes(), each.traced);
  }
}

// The host's job may fail at any point of the acquisition, with a cancel coming before, during or after its start.
// Whatever it does, the run ends once, holds no lock, and nothing is left that the host could complete into.
TEST_F(CommandLocks, AHostThatFailsAnywhereGetsOneResultAndKeepsNoLock) {
  const Codes cancelledWait{0x135005E, 0x1350040, 0xF90002};
  enum Cancel { Never, InStart, InWait };
  const struct {
    std::u16string lock;
    Cancel cancel;
    Codes result;
    Events events;
    Codes traced;
  } cases[] = {
      {u"A waiting unstoppable", InStart, cancelledWait, {}, {6}},
      {u"A waiting wild", InStart, cancelledWait, {}, {0xF90007}},
      {u"A waiting unstoppable", InWait, cancelledWait, {}, {6}},
      {u"A waiting tokenless", InStart, {0x135005E, 0xF90002}, {"+A waiting tokenless", "-A waiting tokenless"}, {}},
      {u"A waiting tokenless", InWait, {0x135005E, 0xF90002}, {"+A waiting tokenless", "-A waiting tokenless"}, {}},
      {u"A throwing", InStart, {0x135005E, 0xF90006, 7}, {"+A throwing", "-A throwing"}, {0xF90006}},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(Common::ToUtf8(each.lock) + (each.cancel == InStart ? ", cancelled in its start" : ""));
    ScriptedLocks locks;
    components.Set<Locking::LockManager>(527, locks);
    ScriptedContext cancellable(components); // Once cancelled, a command and its context stay cancelled.
    ScriptedCommand run;
    run.locks = {each.lock};
    locks.onStart = [&] {
      if (each.cancel == InStart)
        cancellable.Cancel({});
    };
    // The host ends the acquisition only once the run waits for it. Without a token the run has stopped waiting by
    // then, and the grant is given back.
    const DuringWaits waits([&] {
      if (each.cancel == InWait)
        cancellable.Cancel({});
      if (locks.Waiting() != 0)
        each.lock.ends_with(u"tokenless") ? locks.Grant() : locks.Refuse(Async::MakeCancelledError({}));
    });
    EXPECT_EQ(CodesOf(run.Run(cancellable)), each.result);
    EXPECT_EQ(locks.Waiting(), 0U) << "the run ended while the host could still complete into it";
    EXPECT_EQ(locks.events, each.events);
    EXPECT_EQ(TakeTracedCodes(), each.traced);
    EXPECT_EQ(cancellable.registeredHandlers, 0);
  }
}

// A host may keep the acquirer after its start has failed, and grant later. The run
// has ended by then: a late grant is given back, and nothing reaches what the run has freed.
TEST_F(CommandLocks, AHostThatAnswersAfterTheRunHasEndedGetsItsLockBack) {
  ScriptedLocks locks;
  components.Set<Locking::LockManager>(527, locks);
  command.locks = {u"A waiting throwing"};
  EXPECT_EQ(RunCommand(), (Codes{0x1350016, 0xF90006, 7}));
  EXPECT_EQ(TakeTracedCodes(), Codes{0xF90006});
  ASSERT_EQ(locks.Waiting(), 1U);
  locks.Grant();
  EXPECT_EQ(locks.events, (Events{"+A waiting throwing", "-A waiting throwing"}));
}

// A host that hands back no token cannot be told to stop: a cancel ends the wait all the same, and a grant that
// comes later is given back.
TEST_F(CommandLocks, ACancelEndsTheWaitForAHostWithoutATokenAndALateGrantGoesBack) {
  ScriptedLocks locks;
  components.Set<Locking::LockManager>(527, locks);
  ScriptedContext cancellable(components);
  ScriptedCommand run;
  run.locks = {u"A waiting tokenless"};
  Common::Event started(true, false);
  locks.onStart = [&] { started.Set(); };
  std::future<Codes> result = std::async(std::launch::async, [&] { return CodesOf(run.Run(cancellable)); });
  started.Wait();
  cancellable.Cancel({});
  EXPECT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the cancel left the run waiting";
  ASSERT_EQ(locks.Waiting(), 1U);
  locks.Grant();
  EXPECT_EQ(result.get(), (Codes{0x135005E, 0xF90002}));
  EXPECT_EQ(locks.events, (Events{"+A waiting tokenless", "-A waiting tokenless"}));
}

// The host may cancel the run's thread inside the token's Cancel that the run calls when a cancel came during the
// start. The run ends before the thread unwinds, and a grant that comes later finds nothing freed and goes back.
TEST_F(CommandLocks, AThreadCancelledInsideTheHostsCancelLeavesNothingForALateGrant) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "AddressSanitizer trips over the stack poison that a cancellation leaves behind";
#endif
  ScriptedLocks locks;
  components.Set<Locking::LockManager>(527, locks);
  ScriptedContext cancellable(components);
  ScriptedCommand run;
  run.locks = {u"A waiting"};
  locks.onStart = [&] { cancellable.Cancel({}); };
  Common::Event cancelling(true, false);
  locks.onCancel = [&] { BlockUntilTerminated(cancelling); };
  Testing::TerminableRun thread([&] { run.Run(cancellable); });
  cancelling.Wait();
  EXPECT_TRUE(thread.Terminate());
  EXPECT_EQ(cancellable.registeredHandlers, 0);
  ASSERT_EQ(locks.Waiting(), 1U);
  locks.Grant();
  EXPECT_EQ(locks.events, (Events{"+A waiting", "-A waiting"}));
  TakeTraces();
}

// The host may cancel its own thread, the one that cancels the run, inside the token's Cancel. Every cancel handler
// below the lock batch's is still told, so the run ends as cancelled, and a grant that comes later goes back.
TEST_F(CommandLocks, AHostThreadCancelledInsideTheTokensCancelStillCancelsTheRun) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "AddressSanitizer trips over the stack poison that a cancellation leaves behind";
#endif
  ExpectInChildProcess([&] {
    ScriptedLocks locks;
    components.Set<Locking::LockManager>(527, locks);
    ScriptedContext cancellable(components);
    ScriptedCommand run;
    run.locks = {u"A waiting"};
    Common::Event waiting(true, false);
    Common::Event cancelling(true, false);
    locks.onCancel = [&] { BlockUntilTerminated(cancelling); };
    std::future<Codes> result = std::async(std::launch::async, [&] {
      const DuringWaits waits([&] { waiting.Set(); });
      return CodesOf(run.Run(cancellable));
    });
    waiting.Wait();
    Testing::TerminableRun canceller([&] { cancellable.Cancel({}); });
    cancelling.Wait();
    EXPECT_TRUE(canceller.Terminate());
    EXPECT_EQ(result.get(), (Codes{0x135005E, 0xF90002}));
    ASSERT_EQ(locks.Waiting(), 1U);
    locks.Grant();
    EXPECT_EQ(locks.events, (Events{"+A waiting", "-A waiting"}));
    TakeTraces();
  });
}

// A cancel that the host's token cannot pass on, or that finds no token, races the grant.
TEST_F(CommandLocks, CancelRacingTheGrantOfAHostThatCannotBeStoppedEndsOnce) {
  for (const std::u16string lock : {u"A waiting unstoppable", u"A waiting tokenless"}) {
    SCOPED_TRACE(Common::ToUtf8(lock));
    const Codes cancelled = lock.ends_with(u"tokenless") ? Codes{0x135005E, 0xF90002} : Codes{0x135005E};
    for (int round = 0; round < 200; ++round) {
      ScriptedLocks locks;
      components.Set<Locking::LockManager>(527, locks);
      ScriptedContext cancellable(components);
      ScriptedCommand run;
      run.locks = {lock};
      std::jthread canceller;
      const DuringWaits waits([&] {
        canceller = std::jthread([&] { cancellable.Cancel({}); });
        locks.Grant();
      });
      const Codes result = CodesOf(run.Run(cancellable));
      canceller.join();
      ASSERT_TRUE(result == Codes{} || result == Codes{0x135005E} || result == cancelled)
          << testing::PrintToString(result);
      ASSERT_EQ(locks.events, (Events{"+" + Common::ToUtf8(lock), "-" + Common::ToUtf8(lock)}));
      ASSERT_EQ(cancellable.registeredHandlers, 0);
    }
  }
  TakeTraces();
}

// A host may cancel the run's thread while it waits for the host's answer. The wait is no cancellation point: the
// thread leaves once the answer came, so the answer finds what it is written into.
TEST_F(CommandLocks, AThreadCancelledWhileItWaitsLeavesOnlyOnceTheHostAnswers) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "AddressSanitizer trips over the stack poison that a cancellation leaves behind";
#endif
  ScriptedLocks locks;
  components.Set<Locking::LockManager>(527, locks);
  ScriptedContext cancellable(components);
  ScriptedCommand run;
  run.locks = {u"A waiting"};
  Common::Event waiting(true, false);
  std::thread thread([&] {
    const DuringWaits waits([&] { waiting.Set(); });
    run.Run(cancellable);
  });
  waiting.Wait();
  pthread_cancel(thread.native_handle());
  ASSERT_EQ(locks.Waiting(), 1U);
  locks.Grant();
  thread.join();
  EXPECT_EQ(locks.events, (Events{"+A waiting", "-A waiting"}));
  EXPECT_EQ(cancellable.registeredHandlers, 0);
  TakeTraces();
}

TEST_F(CommandLocks, AForeignExceptionFromAGrantingHostPassesOnceTheLockIsReleased) {
  ScriptedLocks locks;
  components.Set<Locking::LockManager>(527, locks);
  command.locks = {u"A", u"B bursting"};
  EXPECT_THROW(command.Run(context), std::logic_error);
  EXPECT_EQ(locks.events, (Events{"+A", "+B bursting", "-B bursting", "-A"}));
  EXPECT_EQ(TakeTracedCodes(), Codes{0xF90007});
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
