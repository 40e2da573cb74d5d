/*
 * Drives add-ons through their loading and service life, and the administrator check through its
 * scripted answers. An add-on receives its loader provider in Initialize, is offered to a host by
 * a trigger, and creates a life cycle whose exceptions come back wrapped in errors of the add-on
 * layer. The loader provider, the controller and the host settings are shared by the whole
 * process, so what one test sets there can be seen by later ones.
 */
#include <gmock/gmock.h>

#include "enterprise/core/addons/impl/addon_controller.h"
#include "enterprise/core/addons/impl/loader_provider_client.h"
#include "enterprise/management_server/utils/operational.h"
#include "enterprise/service/addon/addon_base.h"
#include "enterprise/service/addon/lifecycle_base.h"
#include "host/runtime/settings.h"
#include "tests/support/errors.h"
#include "tests/support/trace_log.h"

namespace {

using namespace Core;
using Testing::Codes;
using Testing::CodesOf;
using Testing::SomeError;

// Does not override GetName, so it goes by the default "UnnamedAddon" that later tests expect.
struct FailingAddon final : ServiceAddonBase {
  std::shared_ptr<ServiceAddOnLifeCycle> CreateLifeCycle(Runtime::ComponentAccessor&) override { throw SomeError(1); }
};

TEST(Addon, OffersItsInterfaceUnderTheExactKey) {
  FailingAddon service;
  Addon& addon = service;
  // The key is the mangled name of the type Core::ServiceAddOn*, with P for the pointer. A key
  // without the P, with other capitals or a null key finds nothing.
  EXPECT_EQ(addon.Cast("PN4Core12ServiceAddOnE"), static_cast<ServiceAddOn*>(&service));
  for (const char* key : {"N4Core12ServiceAddOnE", "PN4Core12ServiceAddonE", static_cast<const char*>(nullptr)})
    EXPECT_EQ(addon.Cast(key), nullptr);
}

TEST(Addon, ASecondLoaderProviderIsReportedAndTaken) {
  // Before a provider is set, the default one still supplies a loader, whose LoadModule returns an
  // error.
  EXPECT_EQ(AddonLoaderProviderClient::GetInstance().GetLoader()->LoadModule(u"x").Code(), 0xC10001U);
  NullAddonLoaderProvider provider;
  FailingAddon addon;
  addon.Initialize({&provider, 2});
  addon.Initialize({&provider, 2});
  EXPECT_EQ(&AddonLoaderProviderClient::GetInstance(), &provider);
  // A null provider brings the default back. It also detaches the local provider, which the shared
  // client would otherwise still refer to after this test.
  addon.Initialize({nullptr, 2});
  EXPECT_NE(&AddonLoaderProviderClient::GetInstance(), &provider);
  // Three calls leave exactly one assertion: replacing a set provider is reported, setting the
  // first or clearing it is not.
  EXPECT_THAT(Testing::TakeAssertions(), testing::ElementsAre(testing::EndsWith("loader_provider_client, line 79")));
}

TEST(Addon, TriggersRunOnEveryLoadAndARefusedAddonIsDestroyed) {
  struct Trigger final : AddonLoadingTrigger {
    void Load(AddonHost& host) override { HandOver<FailingAddon>(host); }
  };
  struct RefusingHost final : AddonHost {
    // The host refuses by not moving from the pointer, so ownership stays with the caller and the
    // add-on dies there. Only its name is kept, as the object itself will not last.
    void AddAddon(std::unique_ptr<Addon>& addon) override { offered.push_back(addon->GetName()); }
    std::vector<std::string> offered;
  } host;

  // A null trigger is accepted without effect: the two runs below yield one offer each.
  AddonController::Instance().AddTrigger(nullptr);
  AddonController::Instance().AddTrigger(std::make_unique<Trigger>());
  RunTriggers(host);
  RunTriggers(host);
  EXPECT_THAT(host.offered, testing::ElementsAre("UnnamedAddon", "UnnamedAddon"));
}

TEST(ServiceAddon, WrapsTheFailuresOfItsService) {
  struct NoComponents final : Runtime::ComponentAccessor {
    Runtime::Component* GetComponent(uint32_t) override { return nullptr; }
  } accessor;
  const Common::Error thrown = Testing::Thrown([&] { FailingAddon().GetLifeCycle(accessor); });
  // The codes run from the outer error to its cause, so the service's own failure, 1, stays
  // readable behind the wrapper.
  EXPECT_EQ(CodesOf(thrown), (Codes{0xB90015, 1}));
  EXPECT_EQ(thrown.Message(), u"The add-on 'UnnamedAddon' could not create its service.");

  struct LifeCycle final : ServiceAddonLifeCycleBase {
    void DoStart() override {
      // The flag is cleared before the throw, so only the first start fails and a retry succeeds.
      if (std::exchange(firstStart, false))
        throw SomeError(2);
    }
    void DoStop() override { throw SomeError(3); }
    std::string GetName() const override { return "Service"; }
    bool firstStart = true;
  } lifeCycle;
  EXPECT_EQ(CodesOf(lifeCycle.Start()), (Codes{0xB90016, 2}));
  EXPECT_FALSE(lifeCycle.IsStarted());
  EXPECT_EQ(CodesOf(lifeCycle.Start()), Codes{});
  EXPECT_TRUE(lifeCycle.IsStarted());
  EXPECT_EQ(CodesOf(lifeCycle.Stop()), (Codes{0xB90017, 3}));
  // A failed stop still ends the started state, unlike a failed start, which never enters it.
  EXPECT_FALSE(lifeCycle.IsStarted());
}

// Answers its checks from a text: 'y' yes, 'n' no, 'e' an error.
struct ScriptedRights final : UserRights {
  Common::Error FirstAdminCheck(bool& isAdmin) override { return Answer(0, isAdmin); }
  Common::Error SecondAdminCheck(bool& isAdmin) override { return Answer(1, isAdmin); }
  Common::Error ThirdAdminCheck(bool& isAdmin) override { return Answer(2, isAdmin); }

  Common::Error Answer(uint32_t check, bool& isAdmin) const {
    isAdmin = answers[check] == 'y';
    // The code is the check's number plus one, so it tells which check failed. An error leaves
    // isAdmin false.
    return answers[check] == 'e' ? SomeError(check + 1) : Common::SuccessError;
  }

  const char* answers = "";
};

TEST(AdminRights, TheFirstYesOrFailureDecides) {
  // Letters after the deciding one must not count: in "yee" the errors are not reached, and in
  // "ney" the second check fails with code 2 before the third can say yes.
  const struct {
    const char* answers;
    bool isAdmin;
    uint32_t code;
  } cases[] = {{"yee", true, 0},  {"nye", true, 0},  {"nny", true, 0},
               {"nnn", false, 0}, {"ney", false, 2}, {"nne", false, 3}};
  ScriptedRights rights;
  Host::SetUserRights(&rights);
  for (const auto& test : cases) {
    rights.answers = test.answers;
    // Starts as the opposite of the expected value, so a function that leaves it unwritten fails.
    bool isAdmin = !test.isAdmin;
    EXPECT_EQ(CheckUserAdminRights(isAdmin).Code(), test.code) << test.answers;
    EXPECT_EQ(isAdmin, test.isAdmin) << test.answers;
  }
}

TEST(AdminRights, NoContextIsAFailure) {
  Host::SetOperationalContextAvailable(false);
  bool isAdmin = true;
  EXPECT_EQ(CheckUserAdminRights(isAdmin).Code(), 0xB70010U);
  EXPECT_FALSE(isAdmin);
  // The traced code, 0xB70008, differs from the returned 0xB70010. Its upper half, 0xB7, and lower
  // half, 8, are recorded separately.
  EXPECT_THAT(Testing::TakeTraces(), testing::ElementsAre(testing::FieldsAre(1, 0xB7, 8, "0xB70008", true)));
}

} // namespace
