#include <atomic>
#include <functional>
#include <random>
#include <thread>

#include "enterprise/common/async/waiting_handler.h"
#include "enterprise/common/dml/post_office_registration.h"
#include "enterprise/common/logging/dml/dml_provider.h"
#include "enterprise/common/logging/dml/dml_provider_addon.h"
#include "enterprise/common/por/util/value_access.h"
#include "enterprise/service/addon/service_addon.h"
#include "host/components/standard_components.h"
#include "tests/collector/collector_fixture.h"
#include "tests/support/bare_host.h"
#include "tests/support/terminable_run.h"
#include "tests/support/trace_log.h"

namespace {

using namespace Testing;
using testing::ElementsAre;

// Writes down "+Class" and "-Class" without the namespace, and completes each call from another thread.
class RecordingRegistry final : public Dml::PostOfficeRegistry {
public:
  Async::JobPtr Register(const Dml::ViewSpec& spec, Dml::PostOffice&, uint32_t& id,
                         Async::ActionHandler& handler) override {
    const auto& name = Por::Util::GetValue<std::u16string>(Por::Util::GetUniqueTraitByName(*spec.selector, "Is"));
    id = static_cast<uint32_t>(classes_.size());
    classes_.push_back(Common::ToUtf8(name).substr(std::size("Logging:")));
    return Answer('+' + classes_[id], handler);
  }

  Async::JobPtr Unregister(uint32_t id, Async::ActionHandler& handler) override {
    return Answer('-' + classes_.at(id), handler);
  }

  std::vector<std::string> calls;
  std::map<std::string, Common::Error> failures;

private:
  Async::JobPtr Answer(const std::string& call, Async::ActionHandler& handler) {
    calls.push_back(call);
    threads_.emplace_back([&handler, outcome = failures[call]] { handler.Completed(outcome); });
    return {};
  }

  std::vector<std::string> classes_;
  std::vector<std::jthread> threads_;
};

// Keeps the handler of every call, and where its id goes, until the test or the call's script answers it. Each call
// runs the next script: 's' answers with success, 'e' with an error, 't' throws our error, 'b' std::bad_alloc and 'h'
// a type of the host's own.
class KeepingRegistry final : public Dml::PostOfficeRegistry {
public:
  Async::JobPtr Register(const Dml::ViewSpec&, Dml::PostOffice&, uint32_t& id, Async::ActionHandler& handler) override {
    return Keep("+", &id, handler);
  }

  Async::JobPtr Unregister(uint32_t id, Async::ActionHandler& handler) override {
    return Keep("-" + std::to_string(id), nullptr, handler);
  }

  // Answers the most recent call that its script left unanswered.
  void Answer(const Common::Error& result) {
    const Kept kept = pending.back();
    pending.pop_back();
    Reply(kept, result);
  }

  std::vector<std::string> scripts;
  std::vector<std::string> calls;
  std::function<void(const std::string&)> onCall = [](const std::string&) {}; // Before the script runs.

  struct Kept {
    uint32_t* id;
    Async::ActionHandler* handler;
  };
  std::vector<Kept> pending;

private:
  Async::JobPtr Keep(const std::string& call, uint32_t* id, Async::ActionHandler& handler) {
    calls.push_back(call);
    const Kept kept{id, &handler};
    const std::string script = calls.size() <= scripts.size() ? scripts[calls.size() - 1] : "";
    if (script.find_first_of("se") == script.npos)
      pending.push_back(kept);
    onCall(call);
    for (const char step : script) {
      if (step == 't')
        throw SomeError(3);
      if (step == 'b')
        throw std::bad_alloc();
      if (step == 'h')
        throw HostFault();
      Reply(kept, step == 's' ? Common::SuccessError : SomeError(4));
    }
    return {};
  }

  // A registration that succeeds gets the next id, once.
  void Reply(const Kept& kept, const Common::Error& result) {
    if (kept.id && !result.Failed() && *kept.id == 0)
      *kept.id = ++lastId_;
    kept.handler->Completed(result);
  }

  uint32_t lastId_ = 0;
};

// The registry may answer a call that has ended without its answer, and twice, or from inside the call. The call
// takes one answer, and only while it waits; a late one reaches nothing freed, and a registration that comes late is
// undone, so that the registry keeps no post office that the module has let go.
TEST(PostOfficeRegistration, TakesOneAnswerWhileItWaitsAndUndoesALateRegistration) {
  const Common::Error failure = SomeError(4);
  const struct {
    std::vector<std::string> scripts;
    Common::Error late;
    Codes thrown;
    std::vector<std::string> calls;
    Codes traced;
  } cases[] = {
      {{"t"}, Common::SuccessError, {0xF90006, 3}, {"+", "-1"}, {0xF90006}},
      {{"t"}, failure, {0xF90006, 3}, {"+"}, {0xF90006}},
      {{"st", "s"}, {}, {0xF90006, 3}, {"+", "-1"}, {0xF90006}},
      {{"ss", "s"}, {}, {}, {"+", "-1"}, {}},
      {{"s", "t"}, Common::SuccessError, {}, {"+", "-1"}, {0xF90006, 0xF90006}},
      {{"t", "h"}, Common::SuccessError, {0xF90006, 3}, {"+", "-1"}, {0xF90006, 0xF90008}},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(testing::PrintToString(each.scripts));
    KeepingRegistry registry;
    registry.scripts = each.scripts;
    FixedLogs logs;
    const auto provider = std::make_shared<Logging::DmlProvider>(logs, Por::GetDefaultUnitFactory());
    EXPECT_EQ(CodesOf(Thrown([&] {
                Dml::MakePostOfficeRegistration(u"Logging::ActivityLog", provider, registry,
                                                Por::GetDefaultUnitFactory());
              })),
              each.thrown);
    while (!registry.pending.empty())
      registry.Answer(each.late);
    EXPECT_EQ(registry.calls, each.calls);
    EXPECT_EQ(provider.use_count(), 1) << "the registry may still route requests to the post office";
    EXPECT_EQ(TakeTracedCodes(), each.traced);
  }
}

// An answer that the registry gives before it throws something that is no error of ours is undone too, and the
// exception is the caller's to see.
TEST(PostOfficeRegistration, ARegistryThatAnswersAndThenThrowsAForeignTypeKeepsNoRegistration) {
  for (const std::string script : {"sb", "sh"}) {
    SCOPED_TRACE(script);
    KeepingRegistry registry;
    registry.scripts = {script, "s"};
    FixedLogs logs;
    const auto provider = std::make_shared<Logging::DmlProvider>(logs, Por::GetDefaultUnitFactory());
    const auto registering = [&] {
      Dml::MakePostOfficeRegistration(u"Logging::ActivityLog", provider, registry, Por::GetDefaultUnitFactory());
    };
    if (script == "sb")
      EXPECT_THROW(registering(), std::bad_alloc);
    else
      EXPECT_THROW(registering(), HostFault);
    EXPECT_EQ(registry.calls, (std::vector<std::string>{"+", "-1"}));
    EXPECT_EQ(provider.use_count(), 1) << "the registry may still route requests to the post office";
    TakeTraces();
  }
}

// The host may cancel its thread inside the unregistration that a registration makes when the registry answered and
// then failed. That is no destructor: the cancellation passes on, the call is parked until its answer comes.
TEST(PostOfficeRegistration, AThreadCancelledInsideTheUndoingOfAFailedRegistrationLeavesQuietly) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "AddressSanitizer trips over the stack poison that a cancellation leaves behind";
#endif
  ExpectInChildProcess([] {
    KeepingRegistry registry;
    registry.scripts = {"st", ""};
    Common::Event unregistering(true, false);
    registry.onCall = [&](const std::string& call) {
      if (call[0] != '-')
        return;
      BlockUntilTerminated(unregistering);
    };
    FixedLogs logs;
    const auto provider = std::make_shared<Logging::DmlProvider>(logs, Por::GetDefaultUnitFactory());
    TerminableRun thread([&] {
      Dml::MakePostOfficeRegistration(u"Logging::ActivityLog", provider, registry, Por::GetDefaultUnitFactory());
    });
    unregistering.Wait();
    EXPECT_TRUE(thread.Terminate());
    EXPECT_EQ(registry.calls, (std::vector<std::string>{"+", "-1"}));
    ASSERT_EQ(registry.pending.size(), 1U);
    registry.Answer(Common::SuccessError);
    EXPECT_EQ(provider.use_count(), 1);
    TakeTraces();
  });
}

// Answers each registration from a thread of its own and throws, so that the answer races the end of the call.
class RacingRegistry final : public Dml::PostOfficeRegistry {
public:
  Async::JobPtr Register(const Dml::ViewSpec&, Dml::PostOffice&, uint32_t& id, Async::ActionHandler& handler) override {
    answering = std::jthread([&id, &handler] {
      id = 1;
      handler.Completed(Common::SuccessError);
    });
    throw SomeError(3);
  }

  Async::JobPtr Unregister(uint32_t id, Async::ActionHandler& handler) override {
    unregistered.push_back(id);
    return Async::CompleteHandlerWithSuccess(handler);
  }

  std::jthread answering;
  std::vector<uint32_t> unregistered;
};

TEST(PostOfficeRegistration, ARegistrationThatRacesTheEndOfItsCallIsUndoneOnce) {
  FixedLogs logs;
  const auto provider = std::make_shared<Logging::DmlProvider>(logs, Por::GetDefaultUnitFactory());
  for (int round = 0; round < 200; ++round) {
    RacingRegistry registry;
    ASSERT_EQ(CodesOf(Thrown([&] {
                Dml::MakePostOfficeRegistration(u"Logging::ActivityLog", provider, registry,
                                                Por::GetDefaultUnitFactory());
              })),
              (Codes{0xF90006, 3}));
    registry.answering.join();
    ASSERT_EQ(registry.unregistered, std::vector<uint32_t>{1});
    ASSERT_EQ(provider.use_count(), 1);
  }
  TakeTraces();
}

// Many registrations at once, each answered after a spin of its own length, so that some answers come just as their
// call gives up on them. Every one is undone, and none stays parked holding the post office.
TEST(PostOfficeRegistration, ManyRegistrationsThatRaceTheEndOfTheirCallsLeaveNoneHeld) {
  class SpinningRegistry final : public Dml::PostOfficeRegistry {
  public:
    explicit SpinningRegistry(uint32_t spins) : spins_(spins) {}

    Async::JobPtr Register(const Dml::ViewSpec&, Dml::PostOffice&, uint32_t& id,
                           Async::ActionHandler& handler) override {
      answering = std::thread([&id, &handler, spins = spins_] {
        for (uint32_t spin = 0; spin < spins; ++spin)
          __builtin_ia32_pause();
        id = 1;
        handler.Completed(Common::SuccessError);
      });
      throw SomeError(3);
    }

    Async::JobPtr Unregister(uint32_t, Async::ActionHandler& handler) override {
      ++unregistered;
      return Async::CompleteHandlerWithSuccess(handler);
    }

    std::thread answering;
    std::atomic<int> unregistered{0};

  private:
    const uint32_t spins_;
  };

  constexpr int Threads = 8;
  constexpr int Rounds = 1500;
  FixedLogs logs;
  const auto provider = std::make_shared<Logging::DmlProvider>(logs, Por::GetDefaultUnitFactory());
  std::atomic<int> undoneOnce{0};
  {
    std::vector<std::jthread> threads;
    for (int thread = 0; thread < Threads; ++thread)
      threads.emplace_back([&, thread] {
        std::minstd_rand random(thread + 1);
        for (int round = 0; round < Rounds; ++round) {
          SpinningRegistry registry(random() % 4096);
          Thrown([&] {
            Dml::MakePostOfficeRegistration(u"Logging::ActivityLog", provider, registry, Por::GetDefaultUnitFactory());
          });
          registry.answering.join();
          undoneOnce += registry.unregistered == 1 ? 1 : 0;
        }
      });
  }
  EXPECT_EQ(undoneOnce, Threads * Rounds);
  EXPECT_EQ(provider.use_count() - 1, 0) << "calls held";
  TakeTraces();
}

class DmlProvider : public CollectorFixture {
protected:
  DmlProvider() {
    components.SetLogs(logs);
    components.Set<Dml::PostOfficeRegistry>(284, registry);
  }

  std::shared_ptr<Core::ServiceAddOnLifeCycle> GetLifeCycle() {
    return Common::CastTo<Core::ServiceAddOn>(*addon)->GetLifeCycle(components);
  }

  RecordingRegistry registry;
  Host::StandardComponents components;
  const std::unique_ptr<Core::Addon> addon = Logging::CreateDmlProviderAddon();
};

TEST_F(DmlProvider, RegistersFourClassesAndOnlyTracesAFailedUnregistration) {
  registry.failures = {{"-ActivityLogFile", SomeError(1)},
                       {"-ActivityLog", SomeError(2).SetCause(SomeError(0xF9000A))}};
  const auto lifeCycle = GetLifeCycle();
  EXPECT_EQ(CodesOf(lifeCycle->Start()), Codes{});
  EXPECT_EQ(CodesOf(lifeCycle->Stop()), Codes{});
  EXPECT_THAT(registry.calls,
              ElementsAre("+ActivityLog", "+ActivityLogFile", "+ActivityLogZipFile", "+ApplicationLogZipFile",
                          "-ActivityLogZipFile", "-ActivityLogFile", "-ActivityLog", "-ApplicationLogZipFile"));
  const auto level = [](int value) { return testing::Field(&Host::TraceRecord::level, value); };
  EXPECT_THAT(TakeTraces(), ElementsAre(level(4), level(1)));
}

TEST_F(DmlProvider, ARefusedRegistrationKeepsTheEarlierOnesUntilTheEnd) {
  registry.failures = {{"+ActivityLogZipFile", SomeError(1)}};
  EXPECT_EQ(CodesOf(GetLifeCycle()->Start()), (Codes{0xB90016, 1}));
  EXPECT_THAT(registry.calls, ElementsAre("+ActivityLog", "+ActivityLogFile", "+ActivityLogZipFile", "-ActivityLogFile",
                                          "-ActivityLog"));
}

TEST_F(DmlProvider, NeedsBothComponentsAndNamesTheLogFirst) {
  components.Set<LogViewManagement::LogViewManager>(284, logs);
  EXPECT_EQ(CodesOf(Thrown([&] { GetLifeCycle(); })), (Codes{0xB90015, 0x17E0019}));
  components.Remove(179);
  EXPECT_EQ(CodesOf(Thrown([&] { GetLifeCycle(); })), (Codes{0xB90015, 0xAC0002}));
}

TEST_F(DmlProvider, SubscribeAnswersAtOnceAndThenIdlesUntilCancelled) {
  logs.rows = {RowAt(0, u"row")};
  Logging::DmlProvider provider(logs, Por::GetDefaultUnitFactory());
  std::unique_ptr<Dml::Subscription> subscription;
  Async::WaitingHandler handler(true);
  EXPECT_EQ(provider.Subscribe(nullptr, {Selector(), nullptr}, {&answers}, subscription, handler), nullptr);
  EXPECT_EQ(CodesOf(handler.Wait(nullptr)), Codes{});
  EXPECT_EQ(answers.units.size(), 1U);

  subscription->Watch(nullptr, handler)->Cancel();
  EXPECT_EQ(CodesOf(handler.Wait(nullptr)), Codes{0xF90002});

  provider.Deliver(nullptr, {Composite(), nullptr}, {&answers}, handler);
  EXPECT_EQ(handler.Wait(nullptr).Code(), 0x24E0002U);
}

} // namespace
