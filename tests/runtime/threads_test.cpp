#include <gmock/gmock.h>

#include <fcntl.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <barrier>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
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

// Whether the thread is blocked in a condition wait, as a listed waiter is, and not on a lock on its way into Wait.
// A test may destroy an event under its waiters only once each is listed: one still on its way in would find the
// event gone. False when the system does not tell.
bool BlocksInAConditionWait(pid_t thread) {
  const std::string path = "/proc/self/task/" + std::to_string(thread) + "/syscall";
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0)
    return false;
  char text[256] = {};
  const ssize_t length = read(descriptor, text, sizeof text - 1);
  close(descriptor);
  long call = -1;
  unsigned long word = 0;
  unsigned long operation = 0;
  return length > 0 && std::sscanf(text, "%ld %lx %lx", &call, &word, &operation) == 3 && call == SYS_futex &&
         (operation & FUTEX_CMD_MASK) == FUTEX_WAIT_BITSET;
}

void AwaitConditionWait(const std::atomic<pid_t>& thread) {
  while (thread == 0 || !BlocksInAConditionWait(thread))
    std::this_thread::yield();
}

// Runs a scenario that gives its number of faults in a child with a time limit: a waiter that touches a destroyed
// event may hang as well as crash. A report the scenario did not take counts as a fault.
void ExpectNoFaultInAChild(const std::function<int()>& scenario) {
  EXPECT_EXIT(
      {
        alarm(30);
        Testing::StartTraceLog();
        const int faults = scenario();
        std::_Exit(faults + static_cast<int>(Testing::TakeAssertions().size()));
      },
      testing::ExitedWithCode(0), "");
}

// Rounds of one event each: every waiter blocks on it, it is set until each has been woken, and the first thread
// through destroys it at once while the others are still on their way out of Wait.
int RunRoundsWhereTheFirstThroughDestroys(bool manualReset, int waiters, int rounds) {
  std::atomic<int> faults = 0;
  std::vector<std::atomic<pid_t>> threads(waiters);
  Event* event = nullptr;
  std::atomic<int> through = 0;
  std::atomic<bool> setting = false;
  std::barrier step(waiters + 1);
  {
    std::vector<std::jthread> pool;
    for (int i = 0; i < waiters; ++i) {
      pool.emplace_back([&, i] {
        threads[i] = gettid();
        for (int round = 0; round < rounds; ++round) {
          step.arrive_and_wait();
          if (!event->Wait())
            ++faults;
          if (through++ == 0) {
            while (!manualReset && setting) // An automatic reset takes one Set per waiter, the last of them after this.
              std::this_thread::yield();
            delete event;
          }
          step.arrive_and_wait();
        }
      });
    }
    for (int round = 0; round < rounds; ++round) {
      event = new Event(manualReset, false);
      through = 0;
      setting = true;
      step.arrive_and_wait();
      for (const std::atomic<pid_t>& thread : threads)
        AwaitConditionWait(thread);
      for (int set = 0; set < (manualReset ? 1 : waiters); ++set)
        event->Set();
      setting = false;
      step.arrive_and_wait();
    }
  }
  return faults;
}

// A thread destroys the event under another that is still waiting, which runs out of time. One fault unless the
// waiter gave up alone and the destruction was reported once.
int DestroyUnderAWaiter() {
  auto event = std::make_unique<Event>(true, false);
  std::atomic<pid_t> waiter = 0;
  bool woken = true;
  std::jthread thread([&waiter, &woken, &awaited = *event] {
    waiter = gettid();
    woken = awaited.Wait(100);
  });
  AwaitConditionWait(waiter);
  event.reset();
  thread.join();
  const std::vector<std::string> reports = Testing::TakeAssertions();
  return woken || reports.size() != 1 ||
         reports[0].find("Destroying Event which is being Wait()'ed for") == std::string::npos;
}

bool CanSeeWhereThreadsBlock() { return access("/proc/thread-self/syscall", R_OK) == 0; }

TEST(Event, TheFirstWaiterThroughMayDestroyItWhileTheOthersLeave) {
  if (!CanSeeWhereThreadsBlock())
    GTEST_SKIP() << "needs the system to tell where a thread blocks";
  for (const bool manualReset : {true, false}) {
    SCOPED_TRACE(manualReset ? "manual reset" : "automatic reset");
    ExpectNoFaultInAChild([manualReset] { return RunRoundsWhereTheFirstThroughDestroys(manualReset, 8, 200); });
  }
}

// What a waiter knows is its own: one whose event is destroyed under it runs out of time without touching it.
TEST(Event, OneDestroyedWhileAThreadWaitsIsReportedAndLeavesThatThreadItsTimeLimit) {
  if (!CanSeeWhereThreadsBlock())
    GTEST_SKIP() << "needs the system to tell where a thread blocks";
  ExpectNoFaultInAChild(DestroyUnderAWaiter);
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
