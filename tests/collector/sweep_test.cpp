#include <gmock/gmock.h>

#include <iostream>

#include "enterprise/common/logging/dml/dml_provider_addon.h"
#include "enterprise/service/addon/service_addon.h"
#include "tests/support/failing_host.h"

namespace {

using namespace Testing;

// The provider's life cycle against a host whose every object fails at the given call: started, stopped and let go.
// It ends with one result, or with the exception that the host threw, or is unwound by the cancellation; and
// whatever the registry answers late, it keeps no post office registered.
class ProviderRun final : public FailingRun {
public:
  ProviderRun(int failing, HostFailure way, bool staysBroken)
      : FailingRun(failing, way, staysBroken), way_(way), logs_(calls), registry_(calls), components_(calls, table_) {
    table_.Set<LogViewManagement::LogViewManager>(179, logs_);
    table_.Set<Dml::PostOfficeRegistry>(284, registry_);
  }

  void Run() override {
    threw_ = ThrownBy([&] {
      std::shared_ptr<Core::ServiceAddOnLifeCycle> lifeCycle =
          Common::CastTo<Core::ServiceAddOn>(*addon_)->GetLifeCycle(components_);
      if (!lifeCycle->Start().Failed())
        lifeCycle->Stop();
    });
    ++results_;
  }

  // A missing component is thrown as an error; what is no Common::Error passes as the host threw it.
  void Check() override {
    calls.AnswerLate();
    EXPECT_LE(results_, 1);
    if (threw_ && *threw_ != HostFailure::Error) {
      EXPECT_EQ(*threw_, way_) << "another exception";
    }
    EXPECT_EQ(registry_.Registrations(), 0U) << "a post office is registered";
    EXPECT_THAT(TakeAssertions(), testing::IsEmpty());
    TakeTraces();
  }

private:
  const HostFailure way_;
  FailingTraceSink sink_{calls};
  const std::unique_ptr<Core::Addon> addon_ = Logging::CreateDmlProviderAddon();
  FailingLogs logs_;
  FailingRegistry registry_;
  Host::ComponentTable table_;
  FailingComponents components_;
  int results_ = 0;
  std::optional<HostFailure> threw_;
};

// Every call that the provider's registration makes into the host fails in turn, in every way a host may fail it.
TEST(HostSweep, TheProvidersRegistrationEndsCleanlyWhereverTheHostFails) {
  SweepTable table;
  SweepInEveryWay(
      "provider",
      [](int failing, HostFailure way, bool broken) { return std::make_unique<ProviderRun>(failing, way, broken); },
      table);
  std::cout << table.Print();
}

} // namespace
