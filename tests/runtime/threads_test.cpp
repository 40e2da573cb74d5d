#include <gmock/gmock.h>

#include <pthread.h>

#include <atomic>
#include <csignal>
#include <thread>

#include "core/common/unix/event.h"
#include "core/common/unix/recursive_semaphore_lock.h"
#include "core/common/unix/thread.h"
#include "core/common/unix/tls.h"
#include "tests/support/failing_threads.h"
#include "tests/support/trace_log.h"

namespace {

using namespace Common;
using testing::ElementsAre;
using testing::HasSubstr;

TEST(Event, KeepsOneSignalAndDoesNotSpendItOnAWaiterThatGaveUp) {
  Event event(false, false);
  EXPECT_FALSE(event.Wait(1));
  event.Set();
  event.Set();
  EXPECT_TRUE(event.Wait(0));
  EXPECT_FALSE(event.Wait(0));
}

TEST(Event, AutomaticResetLetsOneWaiterThroughPerSet) {
  Event event(false, false);
  Event passed(false, false);
  std::atomic<int> count = 0;
  std::vector<std::jthread> waiters;
  for (int i = 0; i < 4; ++i) {
    waiters.emplace_back([&] {
      event.Wait();
      ++count;
      passed.Set();
    });
  }
  for (int i = 1; i <= 4; ++i) {
    event.Set();
    passed.Wait();
    EXPECT_EQ(count, i);
  }
}

TEST(Event, ManualResetLetsEveryoneThroughUntilReset) {
  Event event(true, false);
  {
    std::vector<std::jthread> waiters;
    for (int i = 0; i < 4; ++i)
      waiters.emplace_back([&] { EXPECT_TRUE(event.Wait()); });
    event.Set();
  }
  EXPECT_TRUE(event.Wait(0));
  event.Reset();
  EXPECT_FALSE(event.Wait(0));
}

// A host may cancel a thread while it waits; what the event knew of that waiter must go with it.
TEST(Event, AWaiterCancelledInsideItsWaitLeavesNothingBehind) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "AddressSanitizer trips over the stack poison that a cancellation leaves behind";
#endif
  Event event(false, false);
  Event waiting(true, false);
  std::thread thread([&] {
    waiting.Set();
    event.Wait(); // The cancel, pending or not, takes effect in here: nothing before it is a cancellation point.
  });
  waiting.Wait();
  pthread_cancel(thread.native_handle());
  thread.join();
  event.Set();
  EXPECT_TRUE(event.Wait(0)) << "the signal went to the cancelled waiter";
}

template <typename Lockable>
void ExpectExclusionWhenNested(Lockable& lockable) {
  int counter = 0;
  {
    std::vector<std::jthread> threads;
    for (int i = 0; i < 4; ++i) {
      threads.emplace_back([&] {
        for (int round = 0; round < 2000; ++round) {
          const ScopedLock outer(lockable);
          const int before = counter;
          { const ScopedLock inner(lockable); }
          counter = before + 1;
        }
      });
    }
  }
  EXPECT_EQ(counter, 8000);
}

TEST(Locks, AreRecursiveAndExclusiveAlsoAfterTeardown) {
  Mutex mutex;
  ExpectExclusionWhenNested(mutex);
  RecursiveSemaphoreLock lock;
  ExpectExclusionWhenNested(lock);
  lock.Destroy();
  ExpectExclusionWhenNested(lock);
  lock.Destroy();
}

uint32_t WaitForEvent(void* event) {
  static_cast<Event*>(event)->Wait();
  sigset_t blocked;
  pthread_sigmask(SIG_SETMASK, nullptr, &blocked);
  return sigismember(&blocked, SIGTERM) ? 7 : 0;
}

TEST(Thread, RunsWithSignalsBlockedAndGivesItsExitCode) {
  Event go(true, false);
  Thread thread(WaitForEvent, &go);
  EXPECT_FALSE(thread.Wait(1));
  EXPECT_EQ(thread.GetExitCode(), 0xFFFFFFFF);
  thread.SetPriority(HighestPriority);
  EXPECT_EQ(thread.GetPriority(), LowestPriority); // The default policy has one level only.
  go.Set();
  EXPECT_TRUE(thread.Wait(Infinite));
  EXPECT_EQ(thread.GetExitCode(), 7U);
  EXPECT_EQ(thread.GetHandle(), pthread_t{0});
}

TEST(Thread, PrioritiesReadBackUnderARealTimePolicy) {
  Event go(true, false);
  Thread thread(WaitForEvent, &go);
  const sched_param lowest{sched_get_priority_min(SCHED_RR)};
  const bool permitted = pthread_setschedparam(thread.GetHandle(), SCHED_RR, &lowest) == 0;
  for (uint32_t priority = LowestPriority; permitted && priority <= HighestPriority; ++priority) {
    thread.SetPriority(priority);
    EXPECT_EQ(thread.GetPriority(), priority);
  }
  go.Set();
  thread.Wait();
  if (!permitted)
    GTEST_SKIP() << "needs the right to schedule in real time";
}

TEST(Thread, TerminateEndsARoutineThatNeverReturns) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "AddressSanitizer trips over the stack poison that a cancellation leaves behind";
#endif
  Thread thread(
      [](void*) -> uint32_t {
        for (;;)
          pause();
      },
      nullptr);
  thread.Terminate();
  EXPECT_TRUE(thread.Wait(0));
  EXPECT_EQ(thread.GetExitCode(), 0xFFFFFFFF);
}

TEST(Thread, OneThatTerminatesItselfCanBeWaitedFor) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "AddressSanitizer trips over the stack poison that a cancellation leaves behind";
#endif
  struct Shared {
    Event go{true, false};
    Thread* thread = nullptr;
  } shared;
  Thread thread(
      [](void* argument) -> uint32_t {
        static_cast<Shared*>(argument)->go.Wait();
        static_cast<Shared*>(argument)->thread->Terminate();
        return 0;
      },
      &shared);
  shared.thread = &thread;
  shared.go.Set();
  EXPECT_TRUE(thread.Wait(Infinite));
  EXPECT_EQ(thread.GetExitCode(), 0xFFFFFFFF);
}

TEST(Thread, OneThatIsNotWaitedForIsReportedAndRunsOn) {
  struct Shared {
    Event go{true, false};
    Event done{true, false};
  } shared;
  {
    const Thread thread(
        [](void* argument) -> uint32_t {
          static_cast<Shared*>(argument)->go.Wait();
          static_cast<Shared*>(argument)->done.Set();
          return 0;
        },
        &shared);
  }
  shared.go.Set();
  shared.done.Wait();
  EXPECT_THAT(Testing::TakeAssertions(), ElementsAre(HasSubstr("Wait() not called")));
}

TEST(Thread, OneThatCannotStartIsReportedAndNotWaitedFor) {
  const Testing::FailingThreads failing;
  Thread thread(WaitForEvent, nullptr);
  EXPECT_EQ(thread.GetHandle(), pthread_t{0});
  EXPECT_TRUE(thread.Wait(Infinite));
  thread.Wait();
  EXPECT_THAT(Testing::TakeAssertions(), ElementsAre(HasSubstr("pthread_create failed")));
}

TEST(Tls, ValuesArePerThreadAndTheInvalidKeyIsReported) {
  const uint32_t key = Tls::Alloc(nullptr);
  int value = 0;
  ASSERT_TRUE(Tls::SetValue(key, &value));
  std::jthread([key] { EXPECT_EQ(Tls::GetValue(key), nullptr); }).join();
  EXPECT_EQ(Tls::GetValue(key), &value);
  EXPECT_TRUE(Tls::Free(key));

  EXPECT_FALSE(Tls::SetValue(Tls::OUT_OF_INDEXES, &value));
  EXPECT_THAT(Testing::TakeAssertions(), ElementsAre(HasSubstr("tls_unix, line 41")));
}

} // namespace
