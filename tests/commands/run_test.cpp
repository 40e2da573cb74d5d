#include <stdexcept>

#include "enterprise/common/por/util/equal.h"
#include "enterprise/common/runtime/component_registry.h"
#include "host/runtime/settings.h"
#include "tests/commands/command_fixture.h"
#include "tests/support/units.h"

namespace {

using namespace Testing;
using Por::Util::AreUnitsEqual;
using CommandRun = CommandFixture;

constexpr char AgentProperty[] = "{ABD33027-EF4E-487e-83C3-E632AD9F8B4B}";

TEST_F(CommandRun, TakesItsStepsInOrderAndReachesTheHostOnlyMeanwhile) {
  Events events;
  const auto note = [&](const std::string& step) {
    EXPECT_EQ(&command.GetContext(), &context);
    events.push_back(step + (context.Specific() ? " specific" : "") + (context.registeredHandlers ? " handler" : "") +
                     (components.Locks().IsHeld(u"A") ? " lock" : ""));
  };
  command.specific = Composite();
  command.locks = {u"A"};
  command.preRun = [&] { note("before:"); };
  command.declareLinks = [&](Runtime::LinkDefinition&) { note("links:"); };
  command.execute = [&] { return note("execute:"), Common::Error(); };

  EXPECT_EQ(RunCommand(), Codes{});
  EXPECT_EQ(events, (Events{"before:", "links: specific", "execute: specific handler lock"}));
  EXPECT_FALSE(components.Locks().IsHeld(u"A"));
  EXPECT_EQ(CodesOf(Thrown([&] { command.GetContext().GetServiceAccessor(); })), Codes{0x1350002});
}

TEST_F(CommandRun, FailureBecomesTheResultThatItsChainAndTheCancelFlagCallFor) {
  const struct {
    uint32_t cause;
    bool cancelled;
    Codes result;
  } cases[] = {
      {8, false, {0x1350016, 7, 8}},
      {8, true, {0x135005E, 7, 8}},
      {0x1350032, false, {7, 0x1350032}},
      {0x1350032, true, {7, 0x1350032}},
      {0x1350046, false, {7, 0x1350046}},
      {0x135004C, false, {7, 0x135004C}},
      {0x135004C, true, {0x135005E, 7, 0x135004C}},
  };
  for (const auto& each : cases) {
    for (const bool thrown : {false, true}) {
      ScriptedCommand fresh;
      ScriptedContext run(components);
      fresh.execute = [&] {
        if (each.cancelled)
          run.Cancel({});
        Common::Error failure = SomeError(7).SetCause(SomeError(each.cause));
        return thrown ? throw failure : failure;
      };
      EXPECT_EQ(CodesOf(fresh.Run(run)), each.result) << "thrown: " << thrown;
    }
  }
}

TEST_F(CommandRun, FailResultNamesTheCommandAndTheAgent) {
  command.execute = [] { return SomeError(7); };
  const Common::Error plain = command.Run(context);
  EXPECT_EQ(plain.Message(), u"The command failed. Follows a script.");
  EXPECT_EQ(plain.Tag().value, 0x8D165E86FB8193CE + 508);
  EXPECT_EQ(plain.StringParam("CommandID"), ScriptedCommand::Id.ToString());
  EXPECT_EQ(plain.WideStringParam("AgentName"), nullptr);

  const std::pair<Tol::SharedUnit, std::u16string> cases[] = {
      {Composite({{AgentProperty, u"agent-1"}}), u"agent-1"},
      {Composite(), u""},
      {Composite({{AgentProperty, 5u}}), u""},
  };
  for (const auto& [data, agent] : cases) {
    context.activityData = data;
    const Common::Error named = command.Run(context);
    EXPECT_EQ(CodesOf(named), (Codes{0x1350016, 7}));
    EXPECT_EQ(named.Tag().line, 515u);
    EXPECT_EQ(named.WideStringParam("AgentName"), agent);
  }
}

TEST_F(CommandRun, CancelledCommandNeverExecutesAgain) {
  command.execute = [] { return SomeError(7); };
  context.Cancel({});
  const Common::Error named = command.Run(context);
  EXPECT_EQ(CodesOf(named), Codes{0x135005E});
  EXPECT_EQ(named.WideStringParam("UserName"), std::u16string(u"operator"));

  ScriptedContext later(components);
  later.userFailure = SomeError(9);
  const Common::Error unnamed = command.Run(later);
  EXPECT_EQ(CodesOf(unnamed), Codes{0x1350032});
  EXPECT_EQ(unnamed.StringParam("CommandID"), ScriptedCommand::Id.ToString());
}

TEST_F(CommandRun, MissingOrWrongComponentFailsIt) {
  components.Remove(527);
  const Common::Error missing = command.Run(context);
  EXPECT_EQ(CodesOf(missing), (Codes{0x1350016, 0xAC0002}));
  EXPECT_EQ(missing.Cause().Message(), u"The host has no component 527.");
  EXPECT_EQ(missing.Cause().Tag().value, 0x09B831D6CA0AB041u + 68);

  components.Set<Locking::LockManager>(185, components.Locks());
  const Common::Error wrong = command.Run(context);
  EXPECT_EQ(CodesOf(wrong), (Codes{0x1350016, 0x17E0019}));
  EXPECT_EQ(wrong.Cause().Message(),
            u"The host's component 185 does not offer the interface N7Runtime20ConnectivityProviderE.");

  EXPECT_EQ(Runtime::MakeNotFoundError(272).Message(), u"The host has no component 'Dml::PostOffice'.");
  EXPECT_EQ(Runtime::MakeBadCastError(272, "I").Tag().line, 75u);
}

TEST_F(CommandRun, RefusedCancelHandlerFailsItButAFailedRemovalIsOnlyTraced) {
  context.popFailure = SomeError(8);
  EXPECT_EQ(RunCommand(), Codes{});
  EXPECT_EQ(TakeTracedCodes(), Codes{8});

  context.pushFailure = SomeError(7);
  EXPECT_EQ(RunCommand(), (Codes{0x1350016, 7}));
}

TEST_F(CommandRun, AForeignExceptionFromRemovingTheCancelHandlerEndsNeitherTheRunNorTheHost) {
  context.onPop = [] { throw std::logic_error("foreign"); };
  EXPECT_EQ(RunCommand(), Codes{});
  command.execute = [] { return SomeError(7); };
  EXPECT_EQ(RunCommand(), (Codes{0x1350016, 7}));
  EXPECT_EQ(TakeTracedCodes(), (Codes{0xF90007, 0xF90007}));
}

// The removal of the cancel handler traces from a destructor, the reading of the agent's name from a catch block.
TEST_F(CommandRun, ATracerThatThrowsChangesNoResult) {
  Host::SetTraceListener([](const Host::TraceRecord&) { throw HostFault(); });
  context.popFailure = SomeError(8);
  EXPECT_EQ(RunCommand(), Codes{});
  context.onPop = [] { throw std::logic_error("foreign"); };
  EXPECT_EQ(RunCommand(), Codes{});

  command.execute = [] { return SomeError(7); };
  context.activityData = Composite({{AgentProperty, 5u}});
  EXPECT_EQ(RunCommand(), (Codes{0x1350016, 7}));
}

TEST_F(CommandRun, ForeignExceptionPassesAndLeavesNothingHeld) {
  command.locks = {u"A"};
  command.execute = []() -> Common::Error { throw std::logic_error("foreign"); };
  EXPECT_THROW(command.Run(context), std::logic_error);
  EXPECT_FALSE(components.Locks().IsHeld(u"A"));
}

TEST_F(CommandRun, SpecificsGetTheCategoryUnlessTheyHaveOneOrCannotHoldOne) {
  EXPECT_EQ(RunCommand(), Codes{});
  EXPECT_EQ(context.Specific(), nullptr);
  const Tol::CommandDescription description = command.Describe();
  EXPECT_EQ(description.id, ScriptedCommand::Id);
  EXPECT_EQ(description.name, u"Scripted");
  EXPECT_EQ(description.description, u"Follows a script.");
  EXPECT_TRUE(AreUnitsEqual(*description.specific, *Composite({{"Specific", u"Business"}})));

  command.business = false;
  command.specific = Composite({{"Size", 3u}});
  EXPECT_EQ(RunCommand(), Codes{});
  EXPECT_TRUE(AreUnitsEqual(*context.Specific(), *Composite({{"Size", 3u}, {"Specific", u"Infrastructural"}})));

  command.specific = Array(Composite({{"first", u"Specific"}, {"second", u"Own"}}));
  EXPECT_EQ(command.Describe().specific, command.specific);
  EXPECT_EQ(TakeTracedCodes(), Codes{});

  command.specific = Value(3u);
  EXPECT_EQ(command.Describe().specific, command.specific);
  EXPECT_THAT(TakeTracedCodes(), testing::Contains(0x135002Eu));
}

} // namespace
