#include <cctype>
#include <iostream>

#include "enterprise/common/async/synchronization_callback.h"
#include "enterprise/tools/log/impl/commands.h"
#include "ext/async_service.h"
#include "host/components/connectivity_provider.h"
#include "host/components/select_argument.h"
#include "host/runtime/settings.h"
#include "tests/commands/command_fixture.h"
#include "tests/support/failing_host.h"
#include "tests/support/log_rows.h"

namespace {

using namespace Testing;

struct Command {
  std::string name;
  std::function<std::unique_ptr<Tol::Command>()> make;
  bool cancelledInTheLockStart = false; // By the host, from inside the acquisition's start.
  bool cancelledWhileWaiting = false;   // By the host, from the callback before the run waits for a lock.
};

std::unique_ptr<Tol::Command> Locking() {
  auto command = std::make_unique<ScriptedCommand>();
  command->locks = {u"B", u"A"};
  return command;
}

const Command Commands[] = {
    {"select", [] { return Tools::Log::MakeSelectCommand(*Host::MakeSelectArgument({})); }},
    {"clear", [] { return Tools::Log::MakeClearCommand(); }},
    {"configure", [] { return Tools::Log::MakeConfigureCommand(*Value(u"show")); }},
    {"locking", Locking},
    {"locking, cancelled in the start", Locking, true},
    {"locking, cancelled while waiting", Locking, false, true},
};

// The host's callback before a thread waits, which cancels the run and then makes its call.
class CancellingBeforeWaits final : Async::SynchronizationCallback {
public:
  CancellingBeforeWaits(HostCalls& calls, Host::ActivityContext& context) : calls_(calls), context_(context) {
    Storage().Push(*this);
  }
  ~CancellingBeforeWaits() override { Storage().Pop(); }

private:
  static Async::SynchronizationCallbackStorage& Storage() {
    return Async::GetAsyncServiceInstance()->GetSynchronizationCallbackStorage();
  }

  bool Invoke(void*) override {
    context_.Cancel({});
    calls_.Enter("synchronization callback");
    return false;
  }

  HostCalls& calls_;
  Host::ActivityContext& context_;
};

// One run of a command against a host whose every object fails at the given call. The run ends with one result, or
// with the exception that the host threw, or is unwound by the cancellation; and whatever the host answers late,
// nothing stays held.
class CommandRun final : public FailingRun {
public:
  CommandRun(const Command& command, int failing, HostFailure way, bool staysBroken)
      : FailingRun(failing, way, staysBroken), way_(way), command_(command.make()), locks_(calls), logs_(calls),
        context_(calls, components_) {
    logs_.rows = {RowAt(1, u"one"), RowAt(2, u"two")};
    if (command.cancelledInTheLockStart)
      locks_.onStart = [this] { context_.Cancel({}); };
    locks_.waits = cancelledWhileWaiting_ = command.cancelledWhileWaiting;
    components_.Set<LogViewManagement::LogViewManager>(179, logs_);
    components_.Set<Runtime::ConnectivityProvider>(185, connectivity_);
    components_.Set<Locking::LockManager>(527, locks_);
    Host::SetAdministrator(true);
    Host::SetLoggingControl([this](const std::string&) {
      calls.Enter("logging library");
      return std::optional<std::string>("shown");
    });
  }

  ~CommandRun() override { Host::SetLoggingControl(nullptr); }

  void Run() override {
    std::optional<CancellingBeforeWaits> cancelling;
    if (cancelledWhileWaiting_)
      cancelling.emplace(calls, context_);
    threw_ = ThrownBy([&] { command_->Run(context_); });
    ++results_;
  }

  // A run returns its error; only what is no Common::Error may pass, as the host threw it.
  void Check() override {
    calls.AnswerLate();
    EXPECT_LE(results_, 1);
    if (threw_) {
      EXPECT_NE(*threw_, HostFailure::Error) << "Run threw a Common::Error";
      EXPECT_EQ(*threw_, way_) << "another exception";
    }
    EXPECT_EQ(locks_.Held(), 0U) << "a lock is held";
    EXPECT_EQ(context_.registeredHandlers, 0) << "a cancel handler is registered";
    EXPECT_THAT(TakeAssertions(), testing::IsEmpty());
    TakeTraces();
  }

private:
  HostFailure way_ = HostFailure::Error;
  bool cancelledWhileWaiting_ = false;
  FailingTraceSink sink_{calls};
  std::unique_ptr<Tol::Command> command_;
  FailingLocks locks_;
  FailingLogs logs_;
  Host::ConnectivityProvider connectivity_;
  Host::ComponentTable components_;
  FailingContext context_;
  int results_ = 0;
  std::optional<HostFailure> threw_;
};

// Every call that a command makes into the host fails in turn, in every way a host may fail it.
class HostSweep : public testing::TestWithParam<Command> {};

TEST_P(HostSweep, EveryCommandEndsCleanlyWhereverTheHostFails) {
  SweepTable table;
  SweepInEveryWay(
      GetParam().name,
      [](int failing, HostFailure way, bool broken) {
        return std::make_unique<CommandRun>(GetParam(), failing, way, broken);
      },
      table);
  std::cout << table.Print();
}

INSTANTIATE_TEST_SUITE_P(Commands, HostSweep, testing::ValuesIn(Commands), [](const auto& info) {
  std::string name;
  for (const char letter : info.param.name)
    name += std::isalnum(static_cast<unsigned char>(letter)) ? letter : '_';
  return name;
});

} // namespace
