#include <gmock/gmock.h>

#include <iostream>

#include "enterprise/common/logging/dml/dml_provider_addon.h"
#include "enterprise/service/addon/service_addon.h"
#include "host/runtime/settings.h"
#include "tests/support/failing_host.h"
#include "tests/support/trace_log.h"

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
    Host::SetTraceListener([this](const Host::TraceRecord& record) {
      calls.Enter("trace sink");
      KeepTrace(record);
    });
  }

  ~ProviderRun() override { Host::SetTraceListener(KeepTrace); }

  void Run() override {
    try {
      std::shared_ptr<Core::ServiceAddOnLifeCycle> lifeCycle =
          Common::CastTo<Core::ServiceAddOn>(*addon_)->GetLifeCycle(components_);
      if (!lifeCycle->Start().Failed())
        lifeCycle->Stop();
      ++results_;
    } catch (const Common::Error&) {
      ++results_;
    } catch (const std::bad_alloc&) {
      ++results_;
      threw_ = HostFailure::StdException;
    } catch (const HostFault&) {
      ++results_;
      threw_ = HostFailure::Foreign;
    }
  }

  void Check() override {
    calls.AnswerLate();
    EXPECT_LE(results_, 1);
    if (threw_) {
      EXPECT_EQ(NameOf(*threw_), NameOf(Answers(way_) ? HostFailure::Error : way_)) << "another exception";
    }
    EXPECT_EQ(registry_.Registrations(), 0U) << "a post office is registered";
    EXPECT_THAT(TakeAssertions(), testing::IsEmpty());
    TakeTraces();
  }

private:
  const HostFailure way_;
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
  std::vector<HostFailure> ways = {HostFailure::Error,           HostFailure::StdException, HostFailure::Foreign,
                                   HostFailure::AnswerThenThrow, HostFailure::AnswerTwice,  HostFailure::AnswerLate};
#ifndef __SANITIZE_ADDRESS__ // AddressSanitizer trips over the stack poison that a cancellation leaves behind.
  ways.push_back(HostFailure::Cancel);
#endif
  SweepTable table;
  for (const HostFailure way : ways) {
    for (const bool staysBroken : {false, true}) {
      if (!staysBroken || !(way == HostFailure::Cancel || Answers(way)))
        SweepEveryCall(
            "provider", way, staysBroken,
            [](int failing, HostFailure each, bool broken) {
              return std::make_unique<ProviderRun>(failing, each, broken);
            },
            table);
    }
  }
  std::cout << table.Print();
}

} // namespace
