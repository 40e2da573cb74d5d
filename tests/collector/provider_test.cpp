#include <thread>

#include "enterprise/common/async/waiting_handler.h"
#include "enterprise/common/logging/dml/dml_provider.h"
#include "enterprise/common/logging/dml/dml_provider_addon.h"
#include "enterprise/common/por/util/value_access.h"
#include "enterprise/service/addon/service_addon.h"
#include "host/components/standard_components.h"
#include "tests/collector/collector_fixture.h"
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
