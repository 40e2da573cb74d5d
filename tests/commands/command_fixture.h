#pragma once

#include <functional>

#include <gmock/gmock.h>

#include "enterprise/common/tol/command/command_base.h"
#include "enterprise/common/tol/error_codes.h"
#include "host/components/activity_context.h"
#include "host/components/standard_components.h"
#include "tests/support/errors.h"
#include "tests/support/trace_log.h"

namespace Testing {

using Events = std::vector<std::string>;

// A command whose hooks a test fills in.
class ScriptedCommand : public Tol::CommandBase {
public:
  using CommandBase::AddCancellable;
  using CommandBase::GetContext;
  using CommandBase::GetLinks;

  static constexpr Common::Guid Id{0xABCDEF01, 2, 3, {}};

  std::function<void()> preRun = [] {};
  std::function<void(Runtime::LinkDefinition&)> declareLinks = [](Runtime::LinkDefinition&) {};
  std::vector<std::u16string> locks;
  std::function<Common::Error()> execute = [] { return Common::Error(); };
  std::function<void()> onCancel = [] {};
  Tol::SharedUnit specific;
  bool business = true;

private:
  std::u16string GetName() const override { return u"Scripted"; }
  Common::Guid GetId() const override { return Id; }
  std::u16string GetDescription() const override { return u"Follows a script."; }
  Tol::SharedUnit GetSpecific() const override { return specific; }
  Tol::SharedUnit GetDescriptionSpecific() const override { return specific; }
  Common::Error SafeExecute(Tol::ActivityContext&) override { return execute(); }
  void DeclareLinks(Runtime::LinkDefinition& links) override { declareLinks(links); }
  void PreRun() override { preRun(); }
  bool IsBusiness() const override { return business; }
  void OnCancel() override { onCancel(); }

  void DeclareLocks(Tol::LockList& list) override {
    for (const std::u16string& name : locks)
      list.AddLock({name, u"for " + name});
  }
};

// The host's context with the answers that a test may change.
class ScriptedContext final : public Host::ActivityContext, Tol::User {
public:
  using ActivityContext::ActivityContext;

  Tol::SharedUnit GetActivityData() override { return activityData; }
  Tol::User& GetUser() override { return *this; }

  Common::Error PushCancelHandler(Tol::CancelHandler& handler) override {
    if (pushFailure.Failed())
      return pushFailure;
    ++registeredHandlers;
    return ActivityContext::PushCancelHandler(handler);
  }

  Common::Error PopCancelHandler() override {
    --registeredHandlers;
    ActivityContext::PopCancelHandler();
    onPop();
    return popFailure;
  }

  Tol::SharedUnit activityData;
  Common::Error pushFailure;
  Common::Error popFailure;
  std::function<void()> onPop = [] {};
  Common::Error userFailure;
  int registeredHandlers = 0;

private:
  Common::Error GetName(std::u16string& name) const override {
    name = u"operator";
    return userFailure;
  }
};

class CommandFixture : public testing::Test {
protected:
  void TearDown() override {
    EXPECT_EQ(context.registeredHandlers, 0);
    EXPECT_NE(&command.GetContext(), &context);
  }

  Codes RunCommand() { return CodesOf(command.Run(context)); }

  Host::StandardComponents components;
  ScriptedContext context{components};
  ScriptedCommand command;
};

} // namespace Testing
