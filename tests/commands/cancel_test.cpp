/*
 * Checks how a cancel travels: through a CancelHandlerStack from the top handler down, and through
 * a running command to its cancellables and then its hook. Handlers and work note their calls in a
 * shared Events list, so each test compares one exact order.
 */
#include <stdexcept>

#include "tests/commands/command_fixture.h"

namespace {

using namespace Testing;
using CommandCancel = CommandFixture;

struct Handler final : Tol::CancelHandler {
  Handler(std::string name, Events& events) : name(std::move(name)), events(events) {}

  // Notes the call before running then, so a handler that throws still appears in the events.
  Common::Error Cancel(const Common::Error& reason) override {
    events.push_back(name + std::to_string(reason.Code()));
    return then();
  }

  const std::string name;
  Events& events;
  std::function<Common::Error()> then = [] { return Common::Error(); };
};

TEST(CancelHandlerStack, TellsEveryHandlerFromTheTopAndLatecomersAtOnce) {
  Events events;
  Handler bottom("bottom", events), failing("failing", events), throwing("throwing", events), late("late", events);
  failing.then = [] { return SomeError(7); };
  throwing.then = []() -> Common::Error { throw SomeError(8); };
  Tol::CancelHandlerStack stack;
  for (Handler* handler : {&bottom, &failing, &throwing})
    stack.Push(*handler);

  // Failures of handlers are traced, not returned: the cancel succeeds, and 8 comes before 7
  // because the throwing handler is on top.
  EXPECT_EQ(CodesOf(stack.Cancel(SomeError(1))), Codes{});
  EXPECT_EQ(TakeTracedCodes(), (Codes{8, 7}));
  stack.Pop();
  stack.Pop();
  stack.Cancel(SomeError(2));
  // Two pops left only bottom for the second cancel. A handler pushed after a cancel is told at
  // once, with the latest reason, 2.
  stack.Push(late);
  EXPECT_EQ(events, (Events{"throwing1", "failing1", "bottom1", "bottom2", "late2"}));
}

// A host's handler may throw what is no Common::Error. It reaches whoever asked for the cancel, but only once the
// handlers below it, the command's own among them, have been told.
TEST(CancelHandlerStack, AForeignExceptionPassesOnOnceEveryHandlerIsTold) {
  Events events;
  Handler bottom("bottom", events), first("first", events), second("second", events);
  first.then = []() -> Common::Error { throw std::runtime_error("first"); };
  second.then = []() -> Common::Error { throw std::logic_error("second"); };
  Tol::CancelHandlerStack stack;
  for (Handler* handler : {&bottom, &first, &second})
    stack.Push(*handler);

  // Of two foreign exceptions the first one thrown wins. That is the logic_error, as second sits
  // above first.
  EXPECT_THROW(stack.Cancel(SomeError(1)), std::logic_error);
  EXPECT_EQ(events, (Events{"second1", "first1", "bottom1"}));
}

TEST(CancelHandlerStack, HandlerMayPushAndPopWhileItIsTold) {
  Events events;
  Handler bottom("bottom", events), popped("popped", events), top("top", events), pushed("pushed", events);
  Tol::CancelHandlerStack stack;
  // Removes itself and the handler below it, so popped is not told. The stack must therefore not
  // rely on a position taken before the call.
  top.then = [&] { return stack.Pop(), stack.Pop(), Common::Error(); };
  bottom.then = [&] { return stack.Push(pushed), Common::Error(); };
  for (Handler* handler : {&bottom, &popped, &top})
    stack.Push(*handler);

  stack.Cancel(SomeError(1));
  EXPECT_EQ(events, (Events{"top1", "bottom1", "pushed1"}));
}

TEST_F(CommandCancel, StopsEachCancellableOnceAndThenCallsTheHook) {
  struct Work final : Tol::Cancellable {
    explicit Work(std::function<void()> stop) : stop(std::move(stop)) {}
    void Cancel() override { stop(); }
    std::function<void()> stop;
  };
  Events events;
  const auto add = [&](std::function<void()> stop) { command.AddCancellable(std::make_shared<Work>(std::move(stop))); };
  command.onCancel = [&] { events.push_back("hook"); };
  command.execute = [&] {
    add([&] { events.push_back("first"); });
    add([&] { events.push_back("second"); });
    context.Cancel({});
    add([] { throw SomeError(7); });
    add([&] { events.push_back("behind the one that throws"); });
    context.Cancel({});
    context.Cancel({});
    return Common::Error();
  };

  EXPECT_EQ(RunCommand(), Codes{}) << "work that was done stays a success";
  // Three cancels give two hook calls. The one whose work throws 7 reaches neither the work behind
  // it nor the hook, and the last finds no work left and calls only the hook.
  EXPECT_EQ(events, (Events{"first", "second", "hook", "hook"}));
  EXPECT_EQ(TakeTracedCodes(), Codes{7});
}

} // namespace
