#include <gmock/gmock.h>

#include <cstring>

#include "host/runtime/settings.h"
#include "tests/support/lending_units.h"
#include "tests/support/trace_log.h"

namespace {

// Gives every test the same host, and fails the test that leaves an assertion report behind.
class HostListener final : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    Testing::StartTraceLog();
    Host::ReportLanguage(Host::EnglishTextTable());
    Host::SetAsyncServiceAvailable(true);
    Host::SetOperationalContextAvailable(true);
    Host::SetAdministrator(std::nullopt);
    Host::SetUserRights(nullptr);
    Host::SetTraceThreshold(0);
    Host::SetLogFiles({});
    Host::SetFailingLogProperty({});
    Host::SetLoggingControl(nullptr);
    Host::RefuseOpeningUnder({});
    Testing::FailLendingCall(0);
    Testing::HideLendingTraitsOnceAValueIsSet(false);
  }

  void OnTestEnd(const testing::TestInfo&) override {
    Host::SetTraceListener(nullptr);
    Testing::TakeTraces();
    for (const std::string& report : Testing::TakeAssertions())
      ADD_FAILURE() << report;
  }
};

} // namespace

// "--host-units=lending" makes the host answer with lending units in place of its copy of the in-memory model.
int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--host-units=lending") == 0)
      Host::SetViewUnitFactory(&Testing::LendingUnitFactory());
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing::UnitTest::GetInstance()->listeners().Append(new HostListener);
  return RUN_ALL_TESTS();
}
