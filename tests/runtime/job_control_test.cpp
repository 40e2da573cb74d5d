#include <gmock/gmock.h>

#include <barrier>
#include <functional>
#include <stdexcept>
#include <thread>

#include "core/common/unix/event.h"
#include "enterprise/common/async/action_adaptor.h"
#include "enterprise/common/async/base_job.h"
#include "enterprise/common/async/error.h"
#include "enterprise/common/async/job_control.h"
#include "tests/support/errors.h"
#include "tests/support/terminable_run.h"
#include "tests/support/trace_log.h"

namespace {

using namespace Async;
using Testing::Codes;
using testing::ElementsAre;
using Testing::SomeError;

struct Results final : ActionHandler {
  void Completed(const Common::Error& result) override {
    codes.push_back(Testing::CodesOf(result));
    if (throws)
      throw SomeError(9);
    if (throwsItsOwn)
      throw Testing::HostFault{};
  }

  std::vector<Codes> codes;
  bool throws = false;
  bool throwsItsOwn = false;
};

// An action and its job, both scripted by the test.
struct Scripted final : Action {
  struct ScriptedJob final : BaseJob {
    explicit ScriptedJob(Scripted& owner) : script(owner) {}
    void Cancel() override {
      ++script.cancels;
      script.onCancel();
    }
    Scripted& script;
  };

  JobPtr Perform(ActionHandler& completion) override {
    handler = &completion;
    onPerform();
    return hasJob ? std::make_shared<ScriptedJob>(*this) : nullptr;
  }

  std::function<void()> onPerform = [] {};
  std::function<void()> onCancel = [] {};
  bool hasJob = true;
  ActionHandler* handler = nullptr;
  int cancels = 0;
};

class JobControlTest : public testing::Test {
protected:
  void Run() { control.Perform(action, &results); }

  // One letter an event: 'x' requests a cancel, 's' completes with success, 'c' as cancelled, 't' throws an
  // error, 'f' throws an exception of a foreign type.
  void Play(std::string_view events) {
    for (const char event : events) {
      if (event == 'x')
        control.RequestCancel();
      else if (event == 't')
        throw SomeError(1);
      else if (event == 'f')
        throw std::runtime_error("foreign");
      else
        action.handler->Completed(event == 's' ? Common::SuccessError : SomeError(2).SetCause(MakeCancelledError({})));
    }
  }

  Scripted action;
  Results results;
  JobControl control;
};

TEST_F(JobControlTest, EveryOrderOfEventsCompletesOnce) {
  const Codes cancelled{2, Errors::Cancelled};
  const Codes threw{Errors::ThrewError, 1};
  const struct {
    const char *inPerform, *inCancel, *afterwards;
    bool hasJob;
    Codes result;
    int cancels;
    bool cancelStaysPending;
  } cases[] = {
      {"s", "", "", true, {}, 0, false},          {"", "", "s", true, {}, 0, false},
      {"", "", "xxc", true, cancelled, 1, false}, {"", "", "xs", true, {}, 1, true},
      {"", "c", "x", true, cancelled, 1, false},  {"", "s", "x", true, {}, 1, true},
      {"x", "", "c", true, cancelled, 1, false},  {"x", "c", "", true, cancelled, 1, false},
      {"x", "s", "", true, {}, 1, true},          {"x", "", "s", false, {}, 0, true},
      {"", "", "xc", false, cancelled, 0, false}, {"xs", "", "", true, {}, 0, true},
      {"sx", "", "", true, {}, 0, true},          {"t", "", "", true, threw, 0, false},
      {"xt", "", "", true, threw, 0, false},      {"sxt", "", "", true, threw, 0, false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(testing::Message() << test.inPerform << '|' << test.inCancel << '|' << test.afterwards);
    results.codes.clear();
    action.cancels = 0;
    action.hasJob = test.hasJob;
    action.onPerform = [&] { Play(test.inPerform); };
    action.onCancel = [&] { Play(test.inCancel); };
    Run();
    Play(test.afterwards);
    EXPECT_THAT(results.codes, ElementsAre(test.result));
    EXPECT_EQ(action.cancels, test.cancels);

    if (test.cancelStaysPending) {
      action.onPerform = [] { FAIL() << "performed in spite of the pending cancel"; };
      Run();
      EXPECT_THAT(results.codes, ElementsAre(test.result, Codes{Errors::Cancelled}));
    }
    ASSERT_EQ(control.State(), STATE_BEGIN);
  }
}

// Whatever the job throws, the caller's handler and action must outlive the run: Perform lets an exception pass
// only once the handler has had its result.
TEST_F(JobControlTest, AJobThatThrowsStillCompletesOnceAndNeverLeavesTheRunOpen) {
  const Codes cancelled{2, Errors::Cancelled};
  const Codes foreign{Errors::ThrewStdException};
  const struct {
    const char *inPerform, *inCancel, *afterwards;
    Codes result;
    bool escapes;
    Codes traced;
  } cases[] = {
      {"x", "t", "c", cancelled, false, {1}},
      {"x", "f", "c", cancelled, false, {Errors::ThrewStdException}},
      {"x", "ct", "", cancelled, false, {1}},
      {"x", "cf", "", cancelled, false, {Errors::ThrewStdException}},
      {"f", "", "", foreign, true, {Errors::ThrewStdException}},
      {"sf", "", "", foreign, true, {Errors::ThrewStdException}},
      {"xf", "", "", foreign, true, {Errors::ThrewStdException}},
      {"xsf", "", "", foreign, true, {Errors::ThrewStdException}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(testing::Message() << test.inPerform << '|' << test.inCancel << '|' << test.afterwards);
    results.codes.clear();
    action.onPerform = [&] { Play(test.inPerform); };
    action.onCancel = [&] { Play(test.inCancel); };
    bool escaped = false;
    try {
      Run();
    } catch (const std::runtime_error&) {
      escaped = true;
      EXPECT_EQ(results.codes.size(), 1U) << "the handler has its result before the exception leaves";
    }
    EXPECT_EQ(escaped, test.escapes);
    Play(test.afterwards);
    EXPECT_THAT(results.codes, ElementsAre(test.result));
    EXPECT_EQ(Testing::TakeTracedCodes(), test.traced);
    ASSERT_EQ(control.State(), STATE_BEGIN);
  }
}

// A host may cancel its thread while the action runs, or inside the job's Cancel that Perform calls when a cancel
// came during the action: the run ends first, and the thread's unwinding goes on.
TEST_F(JobControlTest, AThreadCancelledInsideTheActionOrItsCancelEndsTheRunAndUnwinds) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "AddressSanitizer trips over the stack poison that a cancellation leaves behind";
#endif
  for (const bool inCancel : {false, true}) {
    SCOPED_TRACE(inCancel ? "in the job's Cancel" : "in the action's Perform");
    results.codes.clear();
    Common::Event blocked(true, false);
    const auto block = [&] { Testing::BlockUntilTerminated(blocked); };
    action.onPerform = inCancel ? std::function<void()>([&] { Play("x"); }) : block;
    action.onCancel = block;
    Testing::TerminableRun thread([&] { Run(); });
    blocked.Wait();
    EXPECT_TRUE(thread.Terminate());
    EXPECT_THAT(results.codes, ElementsAre(Codes{Errors::ThrewUnknownException}));
    ASSERT_EQ(control.State(), STATE_BEGIN);
  }
  Testing::TakeTraces();
}

TEST_F(JobControlTest, ASecondCancelCannotFinishTheRunUnderTheFirst) {
  action.onCancel = [&] {
    std::jthread([&] { Play("xcx"); }).join();
    EXPECT_TRUE(results.codes.empty());
  };
  Run();
  control.RequestCancel();
  EXPECT_EQ(results.codes.size(), 1U);
}

TEST_F(JobControlTest, AJobWhoseCancelThrowsCanStillComplete) {
  action.onCancel = [&] { Play("t"); };
  Run();
  EXPECT_THROW(control.RequestCancel(), Common::Error);
  Play("c");
  EXPECT_EQ(results.codes.size(), 1U);
}

TEST_F(JobControlTest, CompletionRacingTwoCancelsCompletesOnce) {
  constexpr size_t Rounds = 2000;
  std::barrier step(4);
  std::vector<std::jthread> racers;
  for (const char* event : {"c", "x", "x"}) {
    racers.emplace_back([&, event] {
      for (size_t round = 0; round < Rounds; ++round) {
        step.arrive_and_wait();
        Play(event);
        step.arrive_and_wait();
      }
    });
  }
  // The racers start while the action is still inside Perform.
  action.onPerform = [&] { step.arrive_and_wait(); };
  for (size_t round = 0; round < Rounds; ++round) {
    action.cancels = 0;
    results.codes.clear();
    Run();
    step.arrive_and_wait();
    EXPECT_EQ(results.codes.size(), 1U);
    EXPECT_LE(action.cancels, 1);
    if (control.State() != STATE_BEGIN)
      Run(); // Uses up a cancel that came too late.
  }
}

TEST_F(JobControlTest, AJobWhoseCancelThrowsWhileCancelsAndCompletionsRaceCompletesOnce) {
  constexpr size_t Rounds = 2000;
  std::barrier step(3);
  const auto racer = [&](const char* event) {
    return std::jthread([&, event] {
      for (size_t round = 0; round < Rounds; ++round) {
        step.arrive_and_wait();
        try {
          Play(event);
        } catch (...) {
          // A cancel that comes after Perform calls the job's Cancel itself, and hears its failure.
        }
        step.arrive_and_wait();
      }
    });
  };
  const std::jthread canceller = racer("x"), completer = racer("c");
  action.onPerform = [&] { step.arrive_and_wait(); };
  for (size_t round = 0; round < Rounds; ++round) {
    action.onCancel = [&, round] { Play(round % 2 ? "t" : "f"); };
    results.codes.clear();
    EXPECT_NO_THROW(Run());
    step.arrive_and_wait();
    ASSERT_EQ(results.codes.size(), 1U);
    if (control.State() != STATE_BEGIN)
      Run(); // Uses up a cancel that was not honoured.
  }
  Testing::TakeTraces();
}

TEST_F(JobControlTest, ADescribableNamesTheFailure) {
  const Scripted::ScriptedJob describable(action);
  Detail::ActionAdaptor failing([](ActionHandler& handler) { return CompleteHandler(SomeError(1), handler); });
  control.Perform(failing, &results, &describable);
  EXPECT_THAT(results.codes, ElementsAre(Codes{Errors::Described, 1}));
}

TEST_F(JobControlTest, AThrowingOrMissingHandlerIsTraced) {
  action.onPerform = [&] { Play("s"); };
  results.throws = true;
  Run();
  control.Perform(action, nullptr);
  const auto traces = Testing::TakeTraces();
  ASSERT_EQ(traces.size(), 2U);
  EXPECT_EQ(traces[0].text,
            "0xF90006 An error occurred while delivering the result of an action.\ncaused by 0x9 Injected failure");
  EXPECT_EQ(traces[1].text, "0xF90015 Can't perform JobControl::SafeFinishRun with null handler.");
}

// While an exception of the action's passes on, what the handler throws must not take its place.
TEST_F(JobControlTest, AHandlerThatThrowsWhileTheActionsExceptionPassesIsTraced) {
  action.onPerform = [&] { Play("f"); };
  results.throwsItsOwn = true;
  EXPECT_THROW(Run(), std::runtime_error);
  EXPECT_THAT(results.codes, ElementsAre(Codes{Errors::ThrewStdException}));
  EXPECT_EQ(control.State(), STATE_BEGIN);
  const auto traces = Testing::TakeTraces();
  ASSERT_EQ(traces.size(), 2U);
  EXPECT_THAT(traces[1].text, testing::StartsWith("0xF90008 "));
}

TEST_F(JobControlTest, MisuseIsReported) {
  action.onPerform = [&] { Play("ss"); };
  Run();
  EXPECT_EQ(results.codes.size(), 1U);
  action.onPerform = [] {};
  JobControl().Perform(action, &results);
  EXPECT_THAT(Testing::TakeAssertions(), ElementsAre(testing::EndsWith("line 478"), testing::EndsWith("line 140")));
}

TEST(OperationDescription, DescribesForeignExceptionsToo) {
  const JobControl::PerformExceptionDescription perform;
  const SafeOperationDescription safe(perform);
  EXPECT_EQ(safe.DescribeStdException(std::runtime_error("boom")).Message(),
            u"An exception occurred while starting an action: boom");
  EXPECT_EQ(safe.DescribeUnknownException().Code(), Errors::ThrewUnknownException);
}

TEST(OperationDescription, OneThatThrowsStillGivesAnError) {
  struct Throwing final : OperationDescription {
    Common::Error DescribeException(const Common::Error&) const override { throw SomeError(2); }
    Common::Error DescribeStdException(const std::exception&) const override { throw SomeError(2); }
    Common::Error DescribeUnknownException() const override { throw SomeError(2); }
  } const throwing;
  const SafeOperationDescription safe(throwing);
  EXPECT_EQ(safe.DescribeException(SomeError(1)).Code(), 1U);
  EXPECT_EQ(safe.DescribeStdException(std::exception()).Code(), Common::Errors::Fallback);
  EXPECT_EQ(safe.DescribeUnknownException().Code(), Common::Errors::Fallback);
}

} // namespace
